#pragma once

#include "common/loadcommand.h"
#include "workbench/store/settings.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumora {

// The load command of one URL row of the project in projectFolder, with the settings' screenshot,
// thumbnail and proxy values. The worker writes into the project folder and its Icon, Screenshot
// and Data folders: they are made when missing, and a row whose folders cannot be made gets no
// command (the run skips it).
std::optional<LoadCommand> UpdateCommandFor(const QString& projectFolder, const QByteArray& urlRow,
                                            const Settings& settings);

// Whether the last update of a URL (its UrlRecord or UrlRow) ended "Ok": every requested file was
// captured. A URL that failed, has errors or was never updated did not; a run over the URLs not Ok
// takes those again.
bool UpdateEndedOk(const QByteArray& urlRecordOrRow);

} // namespace lumora
