// The request parser: whole and in pieces, the two must agree, and the reader must keep to
// its limits whatever it is given.

#include "Features/Agents/HTTPRequest.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the size of the pieces.
    const qsizetype step = data[0] % 64 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const std::optional<HTTPRequest> whole = HTTPRequest::parse(bytes);

    constexpr qsizetype kHeaderLimit = 512;
    constexpr qsizetype kBodyLimit = 256;
    HTTPRequestReader reader(kHeaderLimit, kBodyLimit);
    HTTPRequestReader unlimited;
    using Status = HTTPRequestReader::Status;
    Status limited = Status::reading;
    Status status = Status::reading;
    for (qsizetype offset = 0; offset < bytes.size(); offset += step) {
        QByteArrayView piece = QByteArrayView(bytes).sliced(offset, std::min(step, bytes.size() - offset));
        for (QByteArrayView rest = piece; !rest.isEmpty() && (status == Status::reading || status == Status::head);) {
            qsizetype used = 0;
            status = unlimited.feed(rest, &used);
            if (used < 0 || used > rest.size())
                std::abort();
            rest = rest.sliced(used);
        }
        for (QByteArrayView rest = piece; !rest.isEmpty() && (limited == Status::reading || limited == Status::head);) {
            qsizetype used = 0;
            limited = reader.feed(rest, &used);
            if (used < 0 || used > rest.size() || reader.buffered() > kHeaderLimit + kBodyLimit)
                std::abort();
            rest = rest.sliced(used);
        }
    }
    // In pieces or whole: the same request.
    if ((status == Status::whole) != whole.has_value())
        std::abort();
    if (whole) {
        const HTTPRequest& pieces = unlimited.request();
        if (pieces.method != whole->method || pieces.path != whole->path || pieces.headers != whole->headers
            || pieces.body != whole->body)
            std::abort();
    }
    return 0;
}
