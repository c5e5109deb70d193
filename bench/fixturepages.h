#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace lumora::test {
class LocalWebServer;
}

namespace lumora::bench {

// Pages like many on the web, without scripts: a title, headings, paragraphs, links, blocks and a
// picture of their own. Serves `count` of them and answers their addresses; none when the server
// cannot start.
std::vector<QByteArray> ServeFixturePages(test::LocalWebServer& server, int count);

// Larger pages of the same kind: about 1 MB of text in 600 sections and 40 pictures each.
std::vector<QByteArray> ServeLargePages(test::LocalWebServer& server, int count);

// A project folder with its Data, Icon and Screenshot folders under the Projects folder, as the
// workbench makes it before an update; answers its path.
QString MakeBenchProject(const QString& projectsFolder, const QString& name);

} // namespace lumora::bench
