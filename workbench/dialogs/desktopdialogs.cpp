/*
 * Runs the real file and print dialogs and turns their outcome into plain values. WithDefaults
 * puts the two functions into the slots a caller left empty and keeps the slots that are already
 * filled. Each call builds its own dialog, runs it until the user closes it and returns the
 * answer, so no dialog outlives its call.
 */
#include "workbench/dialogs/desktopdialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace lumora {

FileChoice ChooseFilesOnDesktop(const FileRequest& request, QWidget* parent) {
    QFileDialog dialog(parent, request.caption, request.folder, request.filters);
    switch (request.mode) {
    case FileRequest::Mode::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileRequest::Mode::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileRequest::Mode::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    }
    // The dialog keeps its filters with runs of spaces made single.
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter.simplified());
    if (!request.defaultSuffix.isEmpty()) {
        // "GIF (*.gif)" gives the suffix "gif"; "JPEG (*.jpg *.jpeg)" names two extensions and
        // does not match, so the requested suffix is used.
        const auto followFilter = [&dialog, &request](const QString& filter) {
            static const QRegularExpression kOneExtension(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
            const QRegularExpressionMatch match = kOneExtension.match(filter);
            dialog.setDefaultSuffix(match.hasMatch() ? match.captured(1) : request.defaultSuffix);
        };
        // The starting filter was selected before the connection below exists, so its suffix has
        // to be set by a direct call.
        followFilter(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Cancelling returns an empty file list, which makes chosen() false.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {dialog.selectedFiles(), dialog.selectedNameFilter()};
}

bool SetUpPrinterOnDesktop(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

DesktopDialogs DesktopDialogs::WithDefaults(DesktopDialogs dialogs) {
    if (!dialogs.chooseFiles)
        dialogs.chooseFiles = ChooseFilesOnDesktop;
    if (!dialogs.setUpPrinter)
        dialogs.setUpPrinter = SetUpPrinterOnDesktop;
    return dialogs;
}

} // namespace lumora
