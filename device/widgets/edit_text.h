#pragma once
// The content of a single-line edit window and its selection: the text, an anchor and a caret
// (character indexes from 0 to the text's length; the selection is the range between them), and the
// editing steps the window's keys and pen make of them. No drawing, no window: the edit window
// (edit_window.h) keeps one and turns its messages into these calls.
//
// Words for Ctrl+Left, Ctrl+Right and the double tap are runs of characters other than spaces (the
// Unicode space class); a step to the right goes over the rest of the word and the spaces after it, a
// step to the left over the spaces before the caret and then to the start of the word.
#include <string>

namespace device {

class EditText {
  public:
    const std::wstring& text() const { return m_text; }
    int length() const { return static_cast<int>(m_text.size()); }
    int anchor() const { return m_anchor; }
    int caret() const { return m_caret; }
    int selection_start() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    int selection_end() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    bool has_selection() const { return m_anchor != m_caret; }
    std::wstring selected_text() const;

    // A new text with the caret at its start and nothing selected.
    void set_text(const std::wstring& text);
    // Both clamped to the text.
    void select(int anchor, int caret);
    // The caret moves to `caret` (clamped); the anchor follows it unless `extend`.
    void move_caret(int caret, bool extend);

    // The selection replaced by `text`; the caret ends after it. Answers whether the text changed.
    bool replace_selection(const std::wstring& text);
    // The selection, or with none the character before (backward) or after the caret. Answers whether
    // the text changed.
    bool delete_backward();
    bool delete_forward();

    // Where Ctrl+Left and Ctrl+Right take the caret from `from`.
    int word_left(int from) const;
    int word_right(int from) const;
    // Selects the word at `index` and the spaces after it (a double tap).
    void select_word_at(int index);

  private:
    bool is_space_at(int index) const;

    std::wstring m_text;
    int m_anchor = 0;
    int m_caret = 0;
};

}  // namespace device
