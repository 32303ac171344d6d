#pragma once
// Converts one WAV file into a 64 kbit/s MP3 file on a worker thread (one step below normal priority)
// while the form shows the source's name and the progress; it closes by itself when the source has been
// read to its end, when writing fails, or when the user closes it (the only way to cancel).
//
// The MP3 opens with an Info frame stating the encoder's delay and end padding, so that gapless decoders
// give exactly the source's length. It is written under a temporary name beside the target and renamed over
// it only when it is complete, so a cancel or a full disk leaves neither a partial target nor a ".bm". The
// source's bookmarks are carried over by time. UI thread for everything but the worker's body.
#include <atomic>
#include <memory>
#include <string>

#include "audio/chains/play_chain.h"
#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/formats/mp3/file_writer_mp3.h"
#include "explorer/dialogs/mp3_gapless_info.h"
#include "foundation/thread.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_progress.h"
#include "skinner/forms/form.h"

class ConvertForm : public skinner::Form, public liba::Thread {
  public:
    enum class Outcome { NotStarted, Running, Done, Failed, Cancelled };
    static constexpr int kBitRate = 64000;

    ConvertForm(skinner::Form* parent, skinner::Properties* properties, const std::wstring& source,
                const std::wstring& target);
    ~ConvertForm() override;

    // Whether the source opened for decoding; without it nothing can be converted.
    bool is_readable() const { return m_chain != nullptr && m_chain->get_reader() != nullptr; }
    // Whether the target's volume has more room than the MP3 needs (8000 bytes a second of source).
    bool has_enough_space() const;
    // Starts the worker and runs the form until it closes; what became of the conversion.
    Outcome run_modal();
    Outcome outcome() const { return m_outcome.load(); }

    const std::wstring& temporary_path() const { return m_temporary; }
    skinner::ControlProgress& progress() { return m_progress; }

    void on_timer_broadcast(int timer_id) override;

  protected:
    void run() override;
    // One step of the worker: the next piece of the source through the encoder into the file. The form
    // only polls the reader's position (every 0.1 s), so a slow step never holds up its painting.
    virtual void push_step();

  private:
    bool finish_target();
    void discard_target();
    void carry_bookmarks();

    skinner::ControlFrame m_file_name;
    skinner::ControlProgress m_progress;
    std::unique_ptr<audio::PlayChain> m_chain;
    std::unique_ptr<audio::EncoderMP3> m_encoder;
    Mp3GaplessInfo m_gapless;
    std::unique_ptr<audio::FileWriterMP3> m_writer;
    std::wstring m_source;
    std::wstring m_target;
    std::wstring m_temporary;
    int m_timer_id = 0;
    std::atomic<Outcome> m_outcome{Outcome::NotStarted};
};

// What the explorer's conversion command does once the target path is settled: the space check, the
// conversion, and the error form when there is no room, the source cannot be read or writing failed.
// True when the target was written.
bool convert_wav_to_mp3(skinner::Form* parent, skinner::Properties* properties, const std::wstring& source,
                        const std::wstring& target);
