/*
 * Turns a path into a chain ready to play, judging the file by its head. Each candidate reader
 * sees the same head, and one that recognises it gets a file from the probe, is wrapped in its
 * chain and must then report itself open; otherwise the chain is destroyed and the next candidate
 * is tried. MP3 comes last and skips the head test. The MP3 constructors delegate to one another
 * so that the tag is read before the reader takes the file.
 */
#include "audio/chains/play_chains.h"

#include "audio/chains/codec_names.h"
#include "audio/formats/file_head.h"
#include "audio/formats/mp3/id3v1_tag.h"
#include "audio/formats/wav/file_wav_stream.h"

namespace audio {
namespace {

// The probe's one open file, handed to the first reader that tries it; later readers open their own.
class ProbeFile {
  public:
    explicit ProbeFile(const std::wstring& path) : m_path(path), m_file(path, 0) {}
    bool is_open() const { return !m_file.has_error(); }
    os::File& file() { return m_file; }
    // The first call gives away the handle that the head was read from, so `file` must not be used
    // afterwards. If the ADPCM reader takes it and then refuses, the handle goes with that chain
    // and the next taker gets a newly opened file.
    os::File take() {
        if (m_taken) {
            return os::File(m_path, 0);
        }
        m_taken = true;
        // Reading the head moved the position; a reader expects to start at byte 0.
        m_file.seek(0);
        return os::File(std::move(m_file));
    }

  private:
    std::wstring m_path;
    os::File m_file;
    bool m_taken = false;
};

template <class Chain>
std::unique_ptr<PlayChain> opened(std::unique_ptr<Chain> chain) {
    // Returning null destroys the chain together with its reader, so a failed candidate leaves
    // nothing behind for the next one.
    if (!chain->get_reader()->is_open()) {
        return nullptr;
    }
    return chain;
}

// The chain of a WAV reader over the probe's file, when its head may be such a file.
template <class Chain, class Reader>
std::unique_ptr<PlayChain> try_wav(ProbeFile& probe, const FileHead& head, const std::wstring& path,
                                   const wchar_t* codec) {
    if (!Reader::recognises(head)) {
        return nullptr;
    }
    return opened(std::make_unique<Chain>(
        std::make_unique<Reader>(std::make_unique<FileWAVStream>(probe.take())), path, codec));
}

template <class Chain, class Reader>
std::unique_ptr<PlayChain> try_reader(ProbeFile& probe, const FileHead& head, const std::wstring& path,
                                      const wchar_t* codec) {
    if (!Reader::recognises(head)) {
        return nullptr;
    }
    return opened(std::make_unique<Chain>(std::make_unique<Reader>(probe.take()), path, codec));
}

}  // namespace

PlayChainMP3::PlayChainMP3(const std::wstring& path) : PlayChainMP3(os::File(path, 0), path) {}

PlayChainMP3::PlayChainMP3(os::File file, const std::wstring& path)
    : PlayChainMP3(with_tag(std::move(file)), path) {}

PlayChainMP3::PlayChainMP3(TaggedFile tagged, const std::wstring& path)
    : PlayChainReaderDecoder(std::make_unique<FileReaderMP3>(std::move(tagged.file)), path, kCodecMP3) {
    // Only the file was moved out of `tagged`, so its title is still valid here. Without a tag
    // title, the file name set by the base class stays.
    if (!tagged.title.empty()) {
        m_title = tagged.title;
    }
}

PlayChainMP3::TaggedFile PlayChainMP3::with_tag(os::File file) {
    TaggedFile tagged{std::move(file), {}};
    tagged.title = Id3v1Tag(tagged.file).title;
    // An ID3v1 tag sits in the last 128 bytes, so the position has to return to the start before
    // the reader looks for frames.
    tagged.file.seek(0);
    return tagged;
}

PlayChainWMA::PlayChainWMA(const std::wstring& path)
    : PlayChainWMA(std::make_unique<FileReaderWMA>(path), path) {}

PlayChainWMA::PlayChainWMA(std::unique_ptr<FileReaderWMA> reader, const std::wstring& path)
    : PlayChainReaderOnlyBase(std::move(reader), path, kCodecWMA) {}

std::unique_ptr<PlayChain> probe_play_chain(const std::wstring& path) {
    ProbeFile probe(path);
    if (!probe.is_open()) {
        return nullptr;
    }
    // Must come before the first `take`, which moves the file out of the probe.
    const FileHead head = FileHead::read(probe.file());
    if (auto chain = try_wav<PlayChainWAVPCM, FileReaderWAVPCM>(probe, head, path, kCodecPCM)) {
        return chain;
    }
    if (auto chain = try_wav<PlayChainWAVADPCM, FileReaderWAVADPCM>(probe, head, path, kCodecADPCM)) {
        return chain;
    }
    if (auto chain = try_wav<PlayChainWAVGSM, FileReaderWAVGSM>(probe, head, path, kCodecGSM)) {
        return chain;
    }
    if (auto chain = try_reader<PlayChainVorbis, DecoderVorbis>(probe, head, path, kCodecVorbis)) {
        return chain;
    }
    if (auto chain = try_reader<PlayChainMPC, DecoderMPC>(probe, head, path, kCodecMPC)) {
        return chain;
    }
    // MP3 is the last resort: its reader looks for frames anywhere near the start.
    return opened(std::make_unique<PlayChainMP3>(probe.take(), path));
}

}  // namespace audio
