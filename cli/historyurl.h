#pragma once

#include "cli/clisession.h"
#include "workbench/history/capturelisting.h"

#include <QJsonObject>

// What the history commands share: the URL a command names and the JSON of a change.
namespace lumora::cli {

// The record position of the URL named by its record key or its address; -1, having said why,
// when none is.
qsizetype FindUrl(CliSession& s, const QString& urlOrKey);

// The change fields of a JSON line: textAdded, textRemoved, imageChange and regions; null when
// there is no earlier capture to compare with.
void InsertChange(QJsonObject& line, const std::optional<CaptureChange>& change);

} // namespace lumora::cli
