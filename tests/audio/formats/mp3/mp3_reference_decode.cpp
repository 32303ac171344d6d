// Our MP3 decoding is compared with libmpg123, decoding the same stream on its own.
#include "tests/audio/formats/mp3/mp3_reference_decode.h"

#if TLX_HAVE_MPG123
#include <mpg123.h>
#endif

namespace testing_support {

ReferenceDecode decode_with_mpg123(const std::vector<uint8_t>& stream) {
    ReferenceDecode result;
#if TLX_HAVE_MPG123
    result.available = true;
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) {
        return result;
    }
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    mpg123_open_feed(handle);
    mpg123_feed(handle, stream.data(), stream.size());
    // A few zero bytes let it finish the last frame (it reads the next header to know a frame ended).
    const unsigned char tail[4096] = {};
    mpg123_feed(handle, tail, sizeof tail);
    for (;;) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int rc = mpg123_decode_frame(handle, &number, &audio, &bytes);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(handle, &rate, &result.channels, &encoding);
            result.rate = static_cast<int>(rate);
            continue;
        }
        if (rc != MPG123_OK) {
            break;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(audio);
        result.pcm.insert(result.pcm.end(), samples, samples + bytes / 2);
    }
    mpg123_delete(handle);
#else
    (void)stream;
#endif
    return result;
}

}  // namespace testing_support
