/* form1.cpp -- the main window and its "calcul" action */
#include "window/form1.h"

#include "calc/calculate.h"
#include "forms/application.h"

TForm1* Form1 = nullptr;

namespace {

// The window operations the action works through.
class Form1Operations : public calc::CalculatorWindow {
 public:
  explicit Form1Operations(TForm1& form) : form_(form) {}

  bool OptionChecked(std::size_t index) const override {
    forms::TRadioButton* const options[] = {form_.sequence1, form_.sequence2, form_.sequence3,
                                            form_.sequence4, form_.sequence5, form_.sequence6};
    return options[index]->Checked();
  }
  std::string InputText() const override { return form_.Edit1->Text(); }
  void ClearResult() override { form_.Edit2->Clear(); }
  void AppendResult(std::string_view text) override {
    form_.Edit2->SetText(form_.Edit2->Text() + std::string(text));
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
  Panel1 = Find<forms::TPanel>("Panel1");
  sequence2 = Find<forms::TRadioButton>("sequence2");
  sequence3 = Find<forms::TRadioButton>("sequence3");
  sequence4 = Find<forms::TRadioButton>("sequence4");
  sequence5 = Find<forms::TRadioButton>("sequence5");
  sequence1 = Find<forms::TRadioButton>("sequence1");
  Label2 = Find<forms::TLabel>("Label2");
  Panel2 = Find<forms::TPanel>("Panel2");
  Edit1 = Find<forms::TEdit>("Edit1");
  Label3 = Find<forms::TLabel>("Label3");
  Panel3 = Find<forms::TPanel>("Panel3");
  Edit2 = Find<forms::TEdit>("Edit2");
  Button1 = Find<forms::TButton>("Button1");
  Label4 = Find<forms::TLabel>("Label4");
  Panel4 = Find<forms::TPanel>("Panel4");
  Label1 = Find<forms::TLabel>("Label1");
  sequence6 = Find<forms::TRadioButton>("sequence6");
  Button1->OnClick = [this](forms::TObject* sender) { Button1Click(sender); };
}

void TForm1::Button1Click(forms::TObject* Sender) {
  (void)Sender;
  Form1Operations operations(*this);
  calc::Calculate(operations);
}
