#pragma once
// The program's answers to the nine Today commands. Each handler pops its argument from the transfer
// area (0 when it cannot: the peer then takes the program for not answering), carries the command out
// on the document and the explorer as the main window's own commands do, notifies the views and pushes
// its result flag; its answer is whether that push succeeded.
//
// Beyond what the commands are asked: a path field that is too long or holds "," is refused (reply
// false), as is a record command naming a file that exists (the file being played or recorded
// included; overwrite, append and insert are the commands for existing files), and a play command
// whose file does not exist plays nothing and replies false.
#include <cstdint>
#include <string>

#include "app/today/today_link.h"
#include "app/today/today_records.h"

class Document;

namespace today {

// What the handlers need of the main window and its explorer.
class TodayTarget {
  public:
    virtual ~TodayTarget() = default;
    virtual void show_window(bool show) = 0;
    virtual void select_path(const std::wstring& path) = 0;
    // The explorer's current item, from the start, without bookmark routing.
    virtual bool play_current() = 0;
    // That file from the start, selected where the explorer lists it, else on its own.
    virtual bool play_path(const std::wstring& path) = 0;
};

// The status record of what the document does now.
TodayStatus status_of(Document& document);

class TodayCommands {
  public:
    TodayCommands(TodayArea& area, TodayTarget& target, Document& document)
        : m_area(area), m_target(target), m_document(document) {}
    // Binds the handlers to their ids.
    void register_all(TodayReceiver& receiver);

    int32_t play();
    int32_t record();
    int32_t record_overwrite();
    int32_t record_append();
    int32_t record_insert();
    int32_t pause_resume();
    int32_t stop();
    int32_t status();
    int32_t play_step();

  private:
    template <class Action>
    int32_t run(const std::vector<std::size_t>& widths, Action action);
    int32_t finish(bool result);

    TodayArea& m_area;
    TodayTarget& m_target;
    Document& m_document;
};

}  // namespace today
