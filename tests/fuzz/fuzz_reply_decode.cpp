// Arbitrary reply bodies and Content-Types through decoding and null-safe reading.
#include "net/DictionaryToModelParse.h"
#include "net/ReplyDecoder.h"
#include "platform/core/JsonView.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte picks the Content-Type so every decoding branch is reached.
    static const char *types[] = {"application/json; charset=utf-8", "application/json",
                                  "text/html; charset=GBK", "text/plain; charset=iso-8859-1",
                                  "application/json; charset=bogus"};
    const QByteArray type = types[data[0] % 5];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto reply = ReplyDecoder::decode(body, type);
    const JsonView v(reply);
    (void)v.succeeded();
    (void)v["data"]["value"].at(3).text("title");
    (void)v["data"].list().size();
    (void)DictionaryToModelParse::dictToModel_CommenReturnData(reply);
    return 0;
}
