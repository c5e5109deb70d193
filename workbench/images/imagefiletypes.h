#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The five file types an image can be saved as, numbered as the Save As dialog lists them (the
// number is what the settings keep as SaveScrType).
namespace lumora {

enum class ImageFileType { Bmp = 1, Emf = 2, Gif = 3, Jpeg = 4, Png = 5 };

inline constexpr int kImageFileTypeCount = 5;
inline constexpr ImageFileType kDefaultImageFileType = ImageFileType::Png;

// "Bitmaps (*.bmp)" ... "PNG Image File  (*.png)": the dialog's filter of the type.
QString ImageFileFilter(ImageFileType type);
// All five filters in dialog order, joined with ";;" as QFileDialog takes them.
QString ImageFileFilters();
// The type whose filter this is (also with its runs of spaces made single, as file dialogs show
// it), or nothing.
std::optional<ImageFileType> ImageFileTypeOfFilter(const QString& filter);
// The type of a SaveScrType number; a number outside 1 to 5 gives PNG.
ImageFileType ImageFileTypeOfNumber(int number);

// The type that a path's extension asks for: ".bmp", ".emf", ".gif", ".jpg" or ".png" in any case.
// Any other extension (".jpeg" too) gives nothing.
std::optional<ImageFileType> ImageFileTypeOfPath(const QString& path);

} // namespace lumora
