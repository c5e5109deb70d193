#pragma once

#include "browser/linksnapshot.h"
#include "common/urltext.h"
#include "workbench/urls/linklist.h"

namespace lumora {

// Adds the links of a loaded document and of each of its frames to the list. For every document,
// first everything the text scanner finds in its markup, then each anchor that, once relieved of
// the proxy credentials and resolved, begins with a link scheme (http, https, ftp, gopher, res,
// file). Relative links resolve against the base of the top document's address, in the frames too.
void ExtractDocumentLinks(const PageLinks& document, LinkList& list, const ProxyCredentials& proxy = {});

} // namespace lumora
