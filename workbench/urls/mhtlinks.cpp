// The web archive import: the HTML parts of a MIME file, read with GMime.

#include "workbench/urls/filelinks.h"

#include <QFile>
#include <gmime/gmime.h>
#include <mutex>

namespace lumora {

namespace {

void InitGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns a GLib object reference for a scope.
template <typename T> struct GRef {
    T* object = nullptr;
    ~GRef() {
        if (object)
            g_object_unref(object);
    }
};

struct Walk {
    LinkList* list;
    const ProxyCredentials* proxy;
    const ScanProgress* progress;
    qint64 scanned = 0; // bytes of the parts before the current one
    int htmlParts = 0;
    bool stopped = false;
};

void ScanPart(GMimeObject*, GMimeObject* part, gpointer data) {
    auto& walk = *static_cast<Walk*>(data);
    if (walk.stopped || !GMIME_IS_TEXT_PART(part))
        return;
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (!type || !g_mime_content_type_is_type(type, "text", "html"))
        return;
    // The text in UTF-8: transfer encoding undone, its charset converted. A charset that cannot be
    // converted leaves the bytes as they were; the scanner decodes what is no UTF-8 as U+FFFD.
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    if (!text)
        return;
    ++walk.htmlParts;
    const QByteArrayView utf8(text, qstrlen(text)); // a NUL ends the text, as in an HTML file
    const char* location = g_mime_object_get_header(part, "Content-Location");
    ScanProgress partProgress;
    if (*walk.progress) {
        partProgress = [&walk](qint64 done) {
            const bool goOn = (*walk.progress)(walk.scanned + done);
            walk.stopped = !goOn;
            return goOn;
        };
    }
    ScanHtmlText(utf8, *walk.list, location ? QString::fromUtf8(location).trimmed() : QString(), *walk.proxy,
                 partProgress);
    walk.scanned += utf8.size();
    g_free(text);
}

} // namespace

bool ImportMhtFile(const QString& path, LinkList& list, const ProxyCredentials& proxy,
                   const ScanProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    InitGMime();
    // GMime reads through its own stream over the descriptor; the QFile keeps it open meanwhile.
    GRef<GMimeStream> stream{g_mime_stream_fs_new(dup(file.handle()))};
    if (!stream.object)
        return false;
    GRef<GMimeParser> parser{g_mime_parser_new_with_stream(stream.object)};
    GRef<GMimeMessage> message{g_mime_parser_construct_message(parser.object, nullptr)};
    Walk walk{&list, &proxy, &progress};
    if (message.object)
        g_mime_message_foreach(message.object, ScanPart, &walk);
    if (walk.htmlParts == 0 && !walk.stopped) {
        file.close();
        return ImportHtmlFile(path, list, proxy, progress);
    }
    return true;
}

} // namespace lumora
