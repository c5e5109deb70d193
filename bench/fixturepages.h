#pragma once

#include <QByteArray>
#include <vector>

namespace lumora::test {
class LocalWebServer;
}

namespace lumora::bench {

// Pages like many on the web, without scripts: a title, headings, paragraphs, links, blocks and a
// picture of their own. Serves `count` of them and answers their addresses; none when the server
// cannot start.
std::vector<QByteArray> ServeFixturePages(test::LocalWebServer& server, int count);

} // namespace lumora::bench
