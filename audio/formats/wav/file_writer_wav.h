#pragma once
// Writers of WAV files: PCM, MS ADPCM and GSM 06.10, one template over the header model and the data
// record. A writer is a processor stage: every block pushed into it or pulled through it is written and
// passed on unchanged.
//
// A new file is made only when the first block of a usable format arrives, and its header comes from
// that block; appending opens an existing file of the same kind and continues behind its data. Sizes in
// the header are patched by close() (or the destructor): the owner calls close() to learn whether the
// recording reached the disk whole. Blocks of another format are skipped. A failed create, open or write
// makes is_ok() false for good; the whole units written before stay in the file with a correct header.
//
// Threads: every operation takes the stage's lock; writers run on the recording queue's thread while
// recording, and on the thread of whoever pulls through them when a chain copies data.
#include <memory>
#include <string>

#include "audio/file_writer.h"
#include "audio/formats/wav/wav_file_output.h"
#include "audio/formats/wav/wav_info.h"
#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"
#include "foundation/lock.h"

namespace audio {

template <class Header, class Data>
class FileWriterWAV : public Processor<Data, Data>, public FileWriter {
  public:
    ~FileWriterWAV() override { close(); }

    bool is_ok() override {
        liba::Lock lock(this->stage_lock());
        return m_output.is_ok();
    }

    int write_error() override {
        liba::Lock lock(this->stage_lock());
        return m_output.write_error();
    }

    // Every block is written as it comes; this brings the header's sizes on disk up to date.
    void write_held() override {
        liba::Lock lock(this->stage_lock());
        m_output.refresh_sizes();
    }

    // Patches the header's sizes and closes the file; true when everything written reached the file
    // and the header is right. A writer that never made its file returns is_ok().
    bool close() {
        liba::Lock lock(this->stage_lock());
        return m_output.close();
    }

  protected:
    FileWriterWAV(const std::wstring& path, bool append, WAVStreamOpener opener)
        : m_output(m_header, path, append, opener ? std::move(opener) : file_stream_opener()) {}

    Data process(const Data& block) override {
        liba::Lock lock(this->stage_lock());
        if (block.buffer.length() == 0 || !m_output.is_ok()) {
            return block;
        }
        if (!m_output.has_file()) {
            if (!set_format(block) || !m_output.create()) {
                return block;
            }
        }
        write_data(block);
        return block;
    }

    // Takes the new file's format from its first block; false when the block's format cannot be stored.
    virtual bool set_format(const Data& block) = 0;
    // Writes a block of the file's format (others are skipped, which is not a failure).
    virtual void write_data(const Data& block) = 0;

    // Declared before the output, which refers to it.
    Header m_header;
    WAVFileOutput m_output;
};

}  // namespace audio
