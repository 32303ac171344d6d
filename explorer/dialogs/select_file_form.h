#pragma once
// The modal file chooser: the explorer's file list over one folder, a type filter and an Up button.
// `run` answers whether the user confirmed with "btnOk"; `get_selected_files` then gives the chosen
// files as full paths. UI thread only.
#include <string>
#include <vector>

#include "skinner/forms/form.h"

class SelectFileForm : public skinner::Form {
  public:
    SelectFileForm(skinner::Form* parent, skinner::Properties* properties);
    ~SelectFileForm() override;

    bool run();
    // The files selected when the form closed with "btnOk", as full paths; empty otherwise.
    std::vector<std::wstring> get_selected_files();

  private:
    bool m_ok = false;
};
