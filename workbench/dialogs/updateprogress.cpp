#include "workbench/dialogs/updateprogress.h"

namespace lumora {

int progressMaximum(int total) {
    return total == 0 ? 1 : total;
}

QString processedText(int position, int total) {
    return QString::number(position) + QStringLiteral(" of ") + QString::number(total);
}

QString percentText(int position, int maximum) {
    if (maximum <= 0)
        return QStringLiteral("0 %");
    // In 64 bits: a position near the top of int would overflow the multiplication.
    const qint64 percent = qint64(position) * 100 / maximum;
    if (percent >= 100)
        return QStringLiteral("100 %");
    return QString::number(percent) + QStringLiteral(" %");
}

} // namespace lumora
