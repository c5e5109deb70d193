#pragma once

#include "browser/linksnapshot.h"
#include "common/urltext.h"
#include "workbench/urls/linklist.h"

namespace lumora {

// Adds the links of a loaded document and of each of its frames to the list. For every document,
// first what the text scanner takes from its markup (read as HTML), then each anchor that, once
// relieved of the proxy credentials and resolved, begins with a link scheme (http, https, ftp,
// gopher, res, file) and is not a place within the page itself. Relative links resolve against
// the top document's own address (its <base href> when it has one), in the frames too.
void ExtractDocumentLinks(const PageLinks& document, LinkList& list, const ProxyCredentials& proxy = {});

} // namespace lumora
