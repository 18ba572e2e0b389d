/* form1.cpp -- the main window and its "calcul" action */
#include "window/form1.h"

#include <array>

#include "calc/calculate.h"
#include "calc/generators.h"
#include "forms/application.h"
#include "forms/text.h"
#include "window/form_division.h"

TForm1* Form1 = nullptr;

namespace {

constexpr std::array<forms::TRadioButton* TForm1::*, 6> kOptions = {
    &TForm1::sequence1, &TForm1::sequence2, &TForm1::sequence3,
    &TForm1::sequence4, &TForm1::sequence5, &TForm1::sequence6};
static_assert(kOptions.size() == calc::kGenerators.size(), "one option a generator");

// The window operations the action works through.
class Form1Operations : public calc::CalculatorWindow {
 public:
  explicit Form1Operations(TForm1& form) : form_(form) {}

  bool OptionChecked(std::size_t index) const override {
      return (form_.*kOptions.at(index))->Checked();
  }
  std::string InputText() const override { return form_.Edit1->Text(); }
  void ClearResult() override { form_.Edit2->Clear(); }
  // The remainder comes in one piece, once a press: a screen reader is told it
  // then, wherever the focus is.
  void AppendResult(std::string_view text) override {
    form_.Edit2->SetText(form_.Edit2->Text() + std::string(text));
    form_.Edit2->Announce();
  }
  void ShowMessage(std::string_view text) override {
    forms::Application->MessageBox(text, {}, forms::kMessageBoxOk);
  }
  void Terminate(int status) override { forms::Application->Terminate(status); }

 private:
  TForm1& form_;
};

}  // namespace

TForm1::TForm1(forms::TComponent* Owner) : forms::TForm(Owner, Form1Layout()) {
  BindControls(Form1Layout());
  Panel1->SetLabel(*Label2);
  Button1->OnClick = [this](forms::TObject* sender) { Button1Click(sender); };

  // F2: neither platform's fields edit with it, and screen readers take it only
  // with their own modifier.
  AddShortcut(forms::ShortCut(forms::vkF2), [this] { OpenDivision(); });
  const std::string open_caption = *forms::AnsiFromUtf8("Division pas à pas…");
  Edit2->AddContextMenuItem(open_caption, [this] { OpenDivision(); });
  AddSystemMenuItem(open_caption, [this] { OpenDivision(); });
}

TForm1::~TForm1() = default;

void TForm1::OpenDivision() {
  calc::GeneratorSelection selection{};
  for (std::size_t i = 0; i < kOptions.size(); ++i) selection[i] = (this->*kOptions[i])->Checked();
  // The old window goes before the new one is made: one division window at a time.
  division_.reset();
  division_ = std::make_unique<TFormDivision>(this, Edit1->Text(), selection);
  division_->Show();
}

void TForm1::Button1Click(forms::TObject* Sender) {
  (void)Sender;
  Form1Operations operations(*this);
  calc::Calculate(operations);
}
