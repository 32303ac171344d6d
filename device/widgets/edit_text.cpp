/*
 * Edits a string through two positions in it, the anchor and the caret, which stay within the
 * text. Inserting and deleting both end in replace_selection: a delete with nothing selected first
 * stretches a selection over the neighbouring character. The word steps compute positions without
 * moving the caret, and the double tap builds its selection from word_right.
 */
#include "device/widgets/edit_text.h"

#include <algorithm>

#include "device/base/wide_char.h"

namespace device {

std::wstring EditText::selected_text() const {
    return m_text.substr(static_cast<size_t>(selection_start()),
                         static_cast<size_t>(selection_end() - selection_start()));
}

void EditText::set_text(const std::wstring& text) {
    m_text = text;
    m_anchor = m_caret = 0;
}

void EditText::select(int anchor, int caret) {
    m_anchor = std::clamp(anchor, 0, length());
    m_caret = std::clamp(caret, 0, length());
}

void EditText::move_caret(int caret, bool extend) {
    m_caret = std::clamp(caret, 0, length());
    if (!extend) {
        m_anchor = m_caret;
    }
}

// A selection replaced by identical text still counts as a change. With nothing selected, start
// equals end and this is a plain insertion.
bool EditText::replace_selection(const std::wstring& text) {
    const int start = selection_start();
    const int end = selection_end();
    const bool changed = end > start || !text.empty();
    m_text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
    m_anchor = m_caret = start + static_cast<int>(text.size());
    return changed;
}

bool EditText::delete_backward() {
    if (!has_selection()) {
        if (m_caret == 0) {
            return false;
        }
        m_anchor = m_caret - 1;
    }
    return replace_selection({});
}

bool EditText::delete_forward() {
    if (!has_selection()) {
        if (m_caret == length()) {
            return false;
        }
        m_anchor = m_caret + 1;
    }
    return replace_selection({});
}

// The index must be below the length; callers test the bound first.
bool EditText::is_space_at(int index) const {
    return is_space_char(m_text[static_cast<size_t>(index)]);
}

// In "ab  cd", 6 goes to 4, and 4 goes to 0.
int EditText::word_left(int from) const {
    int i = std::clamp(from, 0, length());
    while (i > 0 && is_space_at(i - 1)) {
        --i;
    }
    while (i > 0 && !is_space_at(i - 1)) {
        --i;
    }
    return i;
}

int EditText::word_right(int from) const {
    int i = std::clamp(from, 0, length());
    while (i < length() && !is_space_at(i)) {
        ++i;
    }
    while (i < length() && is_space_at(i)) {
        ++i;
    }
    return i;
}

// In "ab  cd", index 3 backs up to 1, then to 0; word_right gives 4, so "ab  " is selected.
void EditText::select_word_at(int index) {
    int start = std::clamp(index, 0, length());
    // On the spaces after a word, the word before them is meant.
    while (start > 0 && start < length() && is_space_at(start)) {
        --start;
    }
    while (start > 0 && !is_space_at(start - 1)) {
        --start;
    }
    m_anchor = start;
    m_caret = word_right(start);
}

}  // namespace device
