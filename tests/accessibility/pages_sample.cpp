/* pages_sample.cpp -- two pages in one place of a window, switched by a button, as the AT-SPI check meets them */
#include <exception>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/layout.h"

namespace {

using namespace forms;

// +---------------------------------------------+
// | [Page suivante]                              |
// | +-PageA / PageB (one place, one shown)-----+ |
// | | Champ A [FieldA       ]  [Bouton A]       | |
// | | [x] Case B              [Bouton B]       | |
// | +------------------------------------------+ |
// |                                      [Fin]  |
// +---------------------------------------------+
const TFormLayout& PagesLayout() {
  static const TFormLayout layout{
      "PagesForm",
      {10, 10, 400, 200},
      "pages",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"Switch", TControlKind::Button, "", {8, 8, 100, 25}, 0, "Page suivante", {}},
          {"PageA", TControlKind::Panel, "", {8, 40, 376, 80}, 1, "", {}},
          {"TitleA", TControlKind::Label, "PageA", {8, 4, 100, 15}, -1, "Page A", {}},
          {"LabelA", TControlKind::Label, "PageA", {8, 28, 60, 15}, -1, "Champ A", {}},
          {"FieldA", TControlKind::Edit, "PageA", {70, 26, 150, 21}, 0, "a", {}},
          {"ButtonA", TControlKind::Button, "PageA", {230, 24, 80, 25}, 1, "Bouton A", {}},
          {"PageB", TControlKind::Panel, "", {8, 40, 376, 80}, 2, "", {}, nullptr, akLeft | akTop,
           /*visible=*/false},
          {"TitleB", TControlKind::Label, "PageB", {8, 4, 100, 15}, -1, "Page B", {}},
          {"CheckB", TControlKind::CheckBox, "PageB", {8, 28, 100, 17}, 0, "Case B", {}},
          {"ButtonB", TControlKind::Button, "PageB", {230, 24, 80, 25}, 1, "Bouton B", {}},
          {"Last", TControlKind::Button, "", {300, 130, 84, 25}, 3, "Fin", {}},
      },
  };
  return layout;
}

class TPagesForm : public TForm {
 public:
  explicit TPagesForm(TComponent* owner) : TForm(owner, PagesLayout()) {
    Find<TPanel>("PageA")->SetLabel(*Find<TLabel>("TitleA"));
    Find<TPanel>("PageB")->SetLabel(*Find<TLabel>("TitleB"));
    // Each press shows the other page in the same place: the new one first, so
    // that a focus on the old one goes on into it.
    Find<TButton>("Switch")->OnClick = [this](TObject*) {
      const bool a = Find<TPanel>("PageA")->Visible();
      TPanel* shown = Find<TPanel>(a ? "PageA" : "PageB");
      TPanel* next = Find<TPanel>(a ? "PageB" : "PageA");
      next->SetVisible(true);
      shown->SetVisible(false);
    };
  }
};

TPagesForm* PagesForm = nullptr;

}  // namespace

int main() {
  try {
    Application->Initialize();
    Application->CreateForm(PagesForm);
    return Application->Run();
  } catch (...) {
    Application->ShowException(std::current_exception());
  }
  return 1;
}
