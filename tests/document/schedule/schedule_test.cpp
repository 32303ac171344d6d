/*
 * Exercises the schedule as a sorted list of begin and end times: inserting a task, finding the
 * one due now and the one that comes next, and writing the list to XML and reading it back. The
 * helper times share one fixed day, so hour and minute alone decide the table cases. Results are
 * indexes into the list, with -1 for a refused insert or for no match.
 */
#include "document/schedule/schedule.h"

#include <gtest/gtest.h>

#include "tests/foundation/test_home.h"

namespace {

using testing_support::TestHome;

DateTime hm(int hour, int minute) {
    DateTime t;
    t.set_date(2008, 3, 7);
    t.set_time(hour, minute, 0);
    return t;
}

ScheduleEntry span(int h1, int m1, int h2, int m2) {
    return ScheduleEntry(hm(h1, m1), hm(h2, m2));
}

TEST(Schedule, InsertKeepsOrderAndRefusesOverlaps) {
    Schedule empty;
    EXPECT_EQ(insert_schedule_entry(empty, span(10, 0, 11, 0)), 0);

    // Touching ends are no overlap: 11:00-12:00 fits after 10:00-11:00 at index 1, while
    // 9:30-10:01 reaches one minute into it and gives -1.
    const struct {
        Schedule before;
        ScheduleEntry entry;
        int index;
    } cases[] = {
        {{span(10, 0, 11, 0)}, span(11, 0, 12, 0), 1},
        {{span(10, 0, 11, 0)}, span(9, 0, 10, 0), 0},
        {{span(10, 0, 11, 0)}, span(10, 30, 11, 30), -1},
        {{span(10, 0, 11, 0)}, span(9, 30, 10, 1), -1},
        {{span(10, 0, 11, 0)}, span(10, 0, 10, 30), -1},
        {{span(10, 0, 11, 0), span(12, 0, 13, 0)}, span(11, 0, 12, 0), 1},
        {{span(10, 0, 11, 0), span(12, 0, 13, 0)}, span(11, 30, 12, 30), -1},
        {{span(10, 0, 11, 0), span(12, 0, 13, 0)}, span(8, 0, 14, 0), -1},
    };
    for (const auto& c : cases) {
        Schedule s = c.before;
        EXPECT_EQ(insert_schedule_entry(s, c.entry), c.index);
        // A refused insert must leave the list exactly as it was.
        if (c.index < 0) {
            EXPECT_EQ(s, c.before);
        } else {
            EXPECT_EQ(s.size(), c.before.size() + 1);
            EXPECT_EQ(s[static_cast<std::size_t>(c.index)], c.entry);
        }
    }
}

TEST(Schedule, DueAndNextEntries) {
    const Schedule s = {span(10, 0, 11, 0), span(12, 0, 13, 0)};
    // The begin counts as due and the end does not: at 10:00 entry 0 is due, at 11:00 none is. The
    // next entry must begin strictly later, so at 12:00 entry 1 is due and next is -1.
    const struct {
        DateTime time;
        int due;
        int next;
    } cases[] = {
        {hm(9, 0), -1, 0},  {hm(10, 0), 0, 1},  {hm(10, 59), 0, 1},
        {hm(11, 0), -1, 1}, {hm(12, 0), 1, -1}, {hm(13, 0), -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_due_schedule_entry(s, c.time), c.due) << c.time.hour() << ":" << c.time.minute();
        EXPECT_EQ(find_next_schedule_entry(s, c.time), c.next) << c.time.hour() << ":" << c.time.minute();
    }
    EXPECT_EQ(find_due_schedule_entry({}, hm(10, 0)), -1);
    EXPECT_EQ(find_next_schedule_entry({}, hm(10, 0)), -1);
}

TEST(Schedule, EntriesDropMilliseconds) {
    DateTime t = DateTime::now();
    const ScheduleEntry e(t, t);
    // The second must survive, so the fraction is cut off, not rounded: 5.7 seconds becomes 5.
    EXPECT_EQ(e.begin.milliseconds(), 0);
    EXPECT_EQ(e.begin.second(), t.second());
}

TEST(Schedule, TasksAreWrittenAndRead) {
    testing_support::TempDir dir;
    const std::wstring path = device::decode_file_name(dir.file("s.xml"));
    DateTime new_year;
    new_year.set_date(2009, 1, 1);
    std::wstring text;
    date_time_to_wide_text(new_year, text);
    EXPECT_EQ(text, L"2009 01 01 00 00 00");

    const Schedule s = {span(9, 5, 10, 0), span(12, 0, 13, 0)};
    const XmlDocument document = XmlDocument::create();
    write_schedule(s, document.append_child(L"Schedule"));
    ASSERT_TRUE(document.save(path));
    // The text itself is checked because a round trip alone would also pass with another format,
    // as long as writing and reading agreed.
    EXPECT_NE(TestHome::read(dir.file("s.xml"))
                  .find("<Task Begin=\"2008 03 07 09 05 00\" End=\"2008 03 07 10 00 00\" />"),
              std::string::npos);
    EXPECT_EQ(read_schedule(XmlDocument::load(path).find_child(L"Schedule")), s);
}

// Tasks are read in file order, whatever else the element holds: comments and other nodes are no
// entries, a task without "End" keeps the zero time there and is never due.
TEST(Schedule, ReadingKeepsTasksOnly) {
    testing_support::TempDir dir;
    TestHome::write(
        dir.file("s.xml"),
        "<Schedule>\n  <!-- planned -->\n  <Task Begin='2008 03 07 12 00 00' End='2008 03 07 13 00 00'/>\n"
        "  <Note/>text<Task Begin='2008 03 07 10 00 00'/>\n"
        "  <Task Begin='2008 03 07 1' End='x'/>\n</Schedule>");
    const Schedule s =
        read_schedule(XmlDocument::load(device::decode_file_name(dir.file("s.xml"))).find_child(L"Schedule"));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], span(12, 0, 13, 0));
    EXPECT_EQ(s[1].begin, hm(10, 0));
    EXPECT_EQ(s[1].end, DateTime());
    // A date cut off after the hour is not taken in part; both times stay zero.
    EXPECT_EQ(s[2], ScheduleEntry());
    EXPECT_EQ(find_due_schedule_entry({s[1]}, hm(10, 30)), -1);
    EXPECT_TRUE(read_schedule(XmlDocument()).empty());
}

}  // namespace
