#include "app/main_form/main_form.h"
#include "foundation/log.h"

void MainForm::init_today_link() {
    // Without the link the program runs on; only the Today-screen peer cannot reach it.
    if (!m_today_link.open()) {
        os::log() << L"The Today link could not be opened\n";
        return;
    }
    m_today_commands =
        std::make_unique<today::TodayCommands>(m_today_link.area(), m_today_target, *Document::instance());
    m_today_commands->register_all(m_today_link);
}
