#pragma once

#include <QString>

namespace lumora {

// The script that reads a loaded page's document and returns it as JSON text for
// ParseDocumentSnapshot. It is meant for the application's own script world, where it runs
// even when the page's scripts are switched off, and it obeys the limits of documentsnapshot.h.
// Without the root's HTML, every document's rootOuterHtml is left empty: serializing a large
// document is a good part of the snapshot's cost.
QString DocumentSnapshotScript(bool withRootHtml = true);

// The script that returns the top document's root element as HTML, as the snapshot reads it (cut
// to its limit), or an empty text when the document has no root; for the same script world.
QString RootHtmlScript();

} // namespace lumora
