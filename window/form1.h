/* form1.h -- the main window: input, generator options, result and "calcul" */
#ifndef VORELK_WINDOW_FORM1_H
#define VORELK_WINDOW_FORM1_H

#include <memory>

#include "forms/controls.h"
#include "forms/layout.h"

class TFormDivision;

class TForm1 : public forms::TForm {
 public:
  // Builds the window and its controls from Form1Layout(); each row of the
  // layout stores its control in the member of its name.
  explicit TForm1(forms::TComponent* Owner);

  forms::TPanel* Panel1 = nullptr;
  forms::TRadioButton* sequence2 = nullptr;
  forms::TRadioButton* sequence3 = nullptr;
  forms::TRadioButton* sequence4 = nullptr;
  forms::TRadioButton* sequence5 = nullptr;
  forms::TRadioButton* sequence1 = nullptr;
  forms::TLabel* Label2 = nullptr;
  forms::TPanel* Panel2 = nullptr;
  forms::TEdit* Edit1 = nullptr;
  forms::TLabel* Label3 = nullptr;
  forms::TPanel* Panel3 = nullptr;
  forms::TEdit* Edit2 = nullptr;
  forms::TButton* Button1 = nullptr;
  forms::TLabel* Label4 = nullptr;
  forms::TPanel* Panel4 = nullptr;
  forms::TLabel* Label1 = nullptr;
  forms::TRadioButton* sequence6 = nullptr;

  ~TForm1() override;

  // "calcul": writes the CRC of Edit1's text into Edit2, or refuses the input.
  void Button1Click(forms::TObject* Sender);
  // Opens « Division pas à pas » on Edit1's text and the checked generator (F2,
  // the result's context menu, the window menu); one already open is replaced.
  void OpenDivision();
  // The division window, once opened.
  TFormDivision* DivisionForm() const { return division_.get(); }

 private:
  std::unique_ptr<TFormDivision> division_;
};

// The main window, once the application has created it.
extern TForm1* Form1;

const forms::TFormLayout& Form1Layout();

#endif
