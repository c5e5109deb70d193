/*
 * Builds synthetic web pages in memory, registers them with a local test server and hands back
 * their addresses for a benchmark to load. Both public serving functions go through ServePages,
 * which differs between them in the file name stem and the page maker it is given. Text, links and
 * picture colours are computed from the page number and the page count, so the same arguments give
 * the same bytes on every run. A separate helper lays out an empty project folder on disk.
 */
#include "fixturepages.h"

#include "tests/support/localwebserver.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>

namespace lumora::bench {

namespace {

// The hue steps by 37 degrees per picture, so neighbours differ clearly: picture 1 gets 37,
// picture 10 gets 370 % 360 = 10. As 37 and 360 share no factor, a hue comes back only after 360
// pictures.
QByteArray FixturePicture(int n) {
    QImage image(320, 200, QImage::Format_RGB888);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A page like many on the web, without scripts: headings, paragraphs, links, blocks and a picture.
QByteArray FixturePage(int n, int pageCount) {
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Fixture page " +
                      QByteArray::number(n) +
                      "</title><meta name=\"description\" content=\"A page for the benchmark\">"
                      "<style>body{font-family:sans-serif;margin:20px} .box{display:inline-block;width:180px;"
                      "height:90px;margin:6px;background:#d8e4f0}</style></head><body>";
    page +=
        "<h1>Page " + QByteArray::number(n) + "</h1><img src=\"/picture" + QByteArray::number(n) + ".png\">";
    for (int i = 0; i < 30; ++i) {
        page += "<h2>Section " + QByteArray::number(i) + "</h2><p>" +
                QByteArray("Some words of running text that fill a paragraph. ").repeated(8) + "</p>";
        // Links run on from the page's own number and wrap at pageCount, so each one leads to a
        // page that is served: with 5 pages, page 3 links to 3, 4, 0, 1, 2 and so on. pageCount
        // must not be 0, which holds because ServePages calls the maker only for n below count.
        page += "<div class=\"box\">Block " + QByteArray::number(i) + "</div><a href=\"/page" +
                QByteArray::number((n + i) % pageCount) + ".html\">Link " + QByteArray::number(i) + "</a>";
    }
    return page + "</body></html>";
}

QByteArray LargePage(int n, int pageCount) {
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Large page " +
                      QByteArray::number(n) +
                      "</title><style>body{font-family:sans-serif;margin:20px} img{width:160px;height:100px}"
                      " .box{display:inline-block;width:180px;height:90px;margin:6px;background:#e4d8f0}"
                      "</style></head><body><h1>Large page " +
                      QByteArray::number(n) + "</h1>";
    for (int i = 0; i < 600; ++i) {
        // The sentence is 57 bytes, so the running text alone comes to 57 * 25 * 600 = 855,000
        // bytes; headings, blocks and links add the rest.
        page += "<h2>Section " + QByteArray::number(i) + "</h2><p>" +
                QByteArray("Some words of running text that fill a longer paragraph. ").repeated(25) + "</p>";
        page += "<div class=\"box\">Block " + QByteArray::number(i) + "</div><a href=\"/large" +
                QByteArray::number((n + i) % pageCount) + ".html\">Link " + QByteArray::number(i) + "</a>";
        // True for i = 0, 15, ... 585, which makes 40 pictures. Their numbers wrap like the links,
        // so a small set repeats them: with 4 pages, page 0 shows pictures 0, 3, 2, 1, 0 and so
        // on.
        if (i % 15 == 0)
            page += "<img src=\"/picture" + QByteArray::number((n + i) % pageCount) + ".png\">";
    }
    return page + "</body></html>";
}

// Serves count pages named stem0.html, stem1.html, ... made by makePage, each with its picture,
// and starts the server: the pages' addresses, or none when the server cannot start.
std::vector<QByteArray> ServePages(test::LocalWebServer& server, int count, const QString& stem,
                                   QByteArray (*makePage)(int n, int pageCount)) {
    // Used both to register a page and to build its address, so the two cannot drift apart. The
    // links written by the page makers must follow the same pattern.
    const auto path = [&stem](int n) {
        return QString(u'/' + stem + QString::number(n) + u".html");
    };
    for (int n = 0; n < count; ++n) {
        server.addPage(path(n).toStdString(), makePage(n, count));
        // The picture path does not contain the stem: both kinds of page refer to the same names,
        // and the same n gives the same picture.
        server.addPage("/picture" + std::to_string(n) + ".png", FixturePicture(n), "image/png");
    }
    if (!server.start())
        return {};
    std::vector<QByteArray> urls;
    for (int n = 0; n < count; ++n)
        urls.push_back(server.url(path(n)).toString().toUtf8());
    return urls;
}

} // namespace

std::vector<QByteArray> ServeLargePages(test::LocalWebServer& server, int count) {
    return ServePages(server, count, QStringLiteral("large"), LargePage);
}

std::vector<QByteArray> ServeFixturePages(test::LocalWebServer& server, int count) {
    return ServePages(server, count, QStringLiteral("page"), FixturePage);
}

QString MakeBenchProject(const QString& projectsFolder, const QString& name) {
    const QString project = projectsFolder + u'/' + name;
    // mkpath also makes the missing parents, the project folder among them, and accepts a folder
    // that is already there.
    for (const char* sub : {"Data", "Icon", "Screenshot"})
        QDir().mkpath(project + u'/' + QLatin1String(sub));
    return project;
}

} // namespace lumora::bench
