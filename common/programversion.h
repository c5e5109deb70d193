#pragma once

// The name, version and build every program of the workbench reports.
namespace lumora {

inline constexpr char kProductName[] = "Varnel Lumora";
inline constexpr char kVersion[] = "1.3";
inline constexpr char kBuild[] = "190";

} // namespace lumora
