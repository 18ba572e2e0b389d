/* form_identify.h -- the « Quel CRC ? » window: which variant gives the CRC a user got */
#ifndef VORELK_WINDOW_FORM_IDENTIFY_H
#define VORELK_WINDOW_FORM_IDENTIFY_H

#include <functional>
#include <string>

#include "forms/controls.h"
#include "forms/layout.h"
#include "window/identify_session.h"

// Its controls only show and drive an IdentifySession; it writes into no other
// window.
class TFormIdentify : public forms::TForm {
 public:
  // Opens on `input` (one byte a character) in the message field.
  TFormIdentify(forms::TComponent* Owner, std::string input);

  forms::TPanel* PanelMessage = nullptr;
  forms::TLabel* LabelMessage = nullptr;
  forms::TEdit* EditMessage = nullptr;
  forms::TPanel* PanelCrc = nullptr;
  forms::TLabel* LabelCrc = nullptr;
  forms::TEdit* EditCrc = nullptr;
  forms::TButton* ButtonSearch = nullptr;
  forms::TPanel* PanelAnswer = nullptr;
  forms::TLabel* LabelAnswer = nullptr;
  forms::TLineView* ViewAnswer = nullptr;
  forms::TLabel* LabelNotice = nullptr;

  const IdentifySession& Session() const { return session_; }

 private:
  // Runs a handler's work: whatever it throws (memory ran out on a huge
  // message) is said on the notice line, and the window and the program go on.
  void Act(const std::function<void()>& action) noexcept;
  void ShowAnswer();
  void Say(const std::string& text, bool refused);

  IdentifySession session_;
  bool built_ = false;
};

const forms::TFormLayout& FormIdentifyLayout();

// Opens « Quel CRC ? » on `input`, the message of the window it is opened
// from; one already open is closed and replaced by the new one. Not to be
// called from that window's own handlers (it is destroyed here).
TFormIdentify& OpenFormIdentify(std::string input);
// The window OpenFormIdentify opened last, or null.
TFormIdentify* FormIdentify();

#endif
