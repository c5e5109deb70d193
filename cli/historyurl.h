#pragma once

#include "cli/clisession.h"
#include "workbench/history/capturelisting.h"

#include <QJsonObject>

// What the history commands share: the URL a command names and the JSON of a change.
namespace lumora::cli {

// The record position of the URL named by its record key or its address; -1, having said why,
// when none is.
qsizetype FindUrl(CliSession& s, const QString& urlOrKey);

// Opens the named project to read and finds the URL its second argument names. Null, with `status`
// set and the reason said, when either cannot be done.
const QByteArray* OpenNamedUrl(CliSession& s, int& status);

// The captures of the URL's record, the current one first; a damaged index renamed aside is told.
QList<ListedCapture> CapturesOf(CliSession& s, const QByteArray& record);

// The change fields of a JSON line: textAdded, textRemoved, imageChange and regions; null when
// there is no earlier capture to compare with.
void InsertChange(QJsonObject& line, const std::optional<CaptureChange>& change);

} // namespace lumora::cli
