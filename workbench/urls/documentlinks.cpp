#include "workbench/urls/documentlinks.h"

#include "workbench/urls/linkscanner.h"

namespace lumora {

namespace {

void MarkupPass(const PageLinks& document, LinkList& list, const QString& base,
                const ProxyCredentials& proxy) {
    if (!document.markup.isEmpty())
        ScanTextForLinks(QStringView(document.markup), list, base, proxy);
}

void AnchorPass(const PageLinks& document, LinkList& list, const QString& base,
                const ProxyCredentials& proxy) {
    for (const QString& anchor : document.anchors) {
        QString link = StripProxyCredentials(TrimSpacesAndControls(anchor).toString(), proxy);
        if (!IsAbsoluteUrl(link))
            link = CombineUrl(base, link);
        if (HasLinkScheme(link))
            list.add(link);
    }
}

} // namespace

void ExtractDocumentLinks(const PageLinks& document, LinkList& list, const ProxyCredentials& proxy) {
    const QString base = TrimSpacesAndControls(UrlBase(document.address)).toString();
    MarkupPass(document, list, base, proxy);
    AnchorPass(document, list, base, proxy);
    for (const PageLinks& frame : document.frames) {
        MarkupPass(frame, list, base, proxy);
        AnchorPass(frame, list, base, proxy);
    }
}

} // namespace lumora
