#include "workbench/urls/documentlinks.h"

#include "workbench/urls/htmltext.h"
#include "workbench/urls/linkscanner.h"

namespace lumora {

namespace {

void MarkupPass(const PageLinks& document, LinkList& list, const QString& pageAddress,
                const ProxyCredentials& proxy) {
    if (!document.markup.isEmpty())
        ScanTextForLinks(QStringView(document.markup), list, ScanSource{pageAddress, true, proxy});
}

QStringView WithoutFragment(QStringView address) {
    const qsizetype hash = address.indexOf(u'#');
    return hash < 0 ? address : address.left(hash);
}

// The anchors are the browser's own resolution of the same links the markup pass saw: what they
// drop was counted there already.
void AnchorPass(const PageLinks& document, LinkList& list, const QString& pageAddress,
                const ProxyCredentials& proxy) {
    const QStringView page = WithoutFragment(document.address);
    const QStringView base = WithoutFragment(pageAddress);
    for (const QString& anchor : document.anchors) {
        QString link = StripProxyCredentials(TrimSpacesAndControls(anchor).toString(), proxy);
        if (!IsAbsoluteUrl(link))
            link = pageAddress.isEmpty() ? QString() : CombineUrl(pageAddress, link);
        if (!IsLoadableAddress(link))
            continue;
        // A place within the page itself.
        if (link.contains(u'#') && (WithoutFragment(link) == page || WithoutFragment(link) == base))
            continue;
        list.add(link);
    }
}

} // namespace

void ExtractDocumentLinks(const PageLinks& document, LinkList& list, const ProxyCredentials& proxy) {
    const QString own = TrimSpacesAndControls(document.address).toString();
    const QString pageAddress = PageAddressOfMarkup(document.markup, own);
    MarkupPass(document, list, pageAddress, proxy);
    AnchorPass(document, list, pageAddress, proxy);
    // A frame's relative links lead from the frame's own page, not from the top one.
    for (const PageLinks& frame : document.frames) {
        const QString frameAddress =
            PageAddressOfMarkup(frame.markup, TrimSpacesAndControls(frame.address).toString());
        MarkupPass(frame, list, frameAddress, proxy);
        AnchorPass(frame, list, frameAddress, proxy);
    }
}

} // namespace lumora
