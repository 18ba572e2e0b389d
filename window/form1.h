/* form1.h -- the main window: input, generator options, result and "calcul" */
#ifndef VORELK_WINDOW_FORM1_H
#define VORELK_WINDOW_FORM1_H

#include "forms/controls.h"
#include "forms/layout.h"

class TForm1 : public forms::TForm {
 public:
  // Builds the window and its controls from Form1Layout().
  explicit TForm1(forms::TComponent* Owner);

  forms::TPanel* Panel1;
  forms::TRadioButton* sequence2;
  forms::TRadioButton* sequence3;
  forms::TRadioButton* sequence4;
  forms::TRadioButton* sequence5;
  forms::TRadioButton* sequence1;
  forms::TLabel* Label2;
  forms::TPanel* Panel2;
  forms::TEdit* Edit1;
  forms::TLabel* Label3;
  forms::TPanel* Panel3;
  forms::TEdit* Edit2;
  forms::TButton* Button1;
  forms::TLabel* Label4;
  forms::TPanel* Panel4;
  forms::TLabel* Label1;
  forms::TRadioButton* sequence6;

  // "calcul": writes the CRC of Edit1's text into Edit2, or refuses the input.
  void Button1Click(forms::TObject* Sender);
};

// The main window, once the application has created it.
extern TForm1* Form1;

const forms::TFormLayout& Form1Layout();

#endif
