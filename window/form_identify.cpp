/* form_identify.cpp -- the « Quel CRC ? » window: controls bound to an IdentifySession */
#include "window/form_identify.h"

#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "calc/french.h"
#include "forms/application.h"

namespace {

using calc::Ansi;

// At least 4.5:1 on the window's grey (212, 208, 200): navy 10.4, maroon 7.1.
forms::TColor NoticeColor(bool refused) { return refused ? forms::clMaroon : forms::clNavy; }

// The window OpenFormIdentify made. Made on the first opening, after the
// application object, so destroyed before it and its backend at the
// program's end.
std::unique_ptr<TFormIdentify>& OpenWindow() {
  static std::unique_ptr<TFormIdentify> window;
  return window;
}

}  // namespace

TFormIdentify::TFormIdentify(forms::TComponent* Owner, std::string input)
    : forms::TForm(Owner, FormIdentifyLayout()), session_(std::move(input)) {
  BindControls(FormIdentifyLayout());
  EditMessage->SetText(session_.Input());
  session_.OnChange = [this] { ShowAnswer(); };

  ButtonSearch->OnClick = [this](forms::TObject*) {
    Act([this] { session_.Search(EditMessage->Text(), EditCrc->Text()); });
  };
  // Return in either field presses « Chercher », with what both hold.
  for (forms::TEdit* field : {EditMessage, EditCrc}) {
    field->OnReturn = [this](forms::TObject*) { ButtonSearch->OnClick(ButtonSearch); };
  }
  // The view's copy key copies the whole answer, not the current line alone.
  ViewAnswer->OnCopy = [this] {
    std::string text;
    Act([&] {
      for (const std::string& line : session_.AnswerLines()) text += line + "\n";
    });
    return text;
  };
  ShowAnswer();
  built_ = true;
}

void TFormIdentify::Act(const std::function<void()>& action) noexcept {
  try {
    action();
    return;
  } catch (const std::bad_alloc&) {
    try {
      Say(Ansi("mémoire insuffisante : la recherche est abandonnée, la réponse reste telle qu'elle était"), true);
    } catch (...) {
      // Nothing left to say it with: the window stays as it was.
    }
  } catch (const std::exception& e) {
    try {
      Say(Ansi("la recherche a échoué (") + e.what() + ")", true);
    } catch (...) {
    }
  } catch (...) {
    try {
      Say(Ansi("la recherche a échoué"), true);
    } catch (...) {
    }
  }
}

void TFormIdentify::Say(const std::string& text, bool refused) {
  forms::TFont font = LabelNotice->Font();
  font.color = NoticeColor(refused);
  if (!(font == LabelNotice->Font())) LabelNotice->SetFont(font);
  if (text != LabelNotice->Caption()) LabelNotice->SetCaption(text);
  // Each press is heard, the same answer again too; the window's first text
  // is read with it as it opens.
  if (built_ && !text.empty()) LabelNotice->Announce();
}

void TFormIdentify::ShowAnswer() {
  const std::vector<std::string>& lines = session_.AnswerLines();
  ViewAnswer->SetLines(lines.size(), [&lines](std::size_t i) { return lines.at(i); });
  Say(session_.Notice(), session_.Refused());
}

TFormIdentify& OpenFormIdentify(std::string input) {
  std::unique_ptr<TFormIdentify>& window = OpenWindow();
  // The old window goes before the new one is made: one at a time.
  window.reset();
  window = std::make_unique<TFormIdentify>(forms::Application, std::move(input));
  window->Show();
  return *window;
}

TFormIdentify* FormIdentify() { return OpenWindow().get(); }
