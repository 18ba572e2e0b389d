/* form_division.cpp -- the « Division pas à pas » window: controls bound to a DivisionSession */
#include "window/form_division.h"

#include "forms/application.h"

TFormDivision::TFormDivision(forms::TComponent* Owner, std::string input,
                             const calc::GeneratorSelection& selection)
    : forms::TForm(Owner, FormDivisionLayout()), session_(std::move(input), selection) {
  BindControls(FormDivisionLayout());
  Bind();
}

void TFormDivision::Bind() {
  DivisionSession& s = session_;
  EditMessage->SetText(s.Input());
  ComboGenerator->SetItems(DivisionSession::GeneratorItems());
  ComboGenerator->SetItemIndex(s.GeneratorChoice());

  s.OnSummaryChange = [this] { ShowSummary(); };
  s.OnLinesChange = [this] { ShowLines(); };
  s.OnStepChange = [this] { ShowStep(); };
  s.OnReceiverChange = [this] { ShowReceiver(); };

  ButtonDivide->OnClick = [this](forms::TObject*) { Divide(); };
  ComboGenerator->OnChange = [this](forms::TObject*) { PickGenerator(); };
  CheckCompact->OnClick = [this](forms::TObject*) {
    session_.SetCompact(CheckCompact->Checked());
    // During an exercise the switch waits: the box says what is shown.
    CheckCompact->SetChecked(session_.Compact());
  };
  CheckExercise->OnClick = [this](forms::TObject*) {
    session_.SetExercise(CheckExercise->Checked());
    CheckCompact->SetChecked(session_.Compact());
  };
  ButtonCopy->OnClick = [this](forms::TObject*) { forms::CopyToClipboard(session_.CopyText()); };
  ViewDivision->OnCopy = [this] { return session_.CopyText(); };

  // The view's keys and clicks move its current line; the step follows it and
  // the view is put back on the step's first row.
  ViewDivision->OnCurrentLineChange = [this](forms::TObject*) {
    session_.FollowLine(ViewDivision->CurrentLine());
    ShowCurrentStep();
  };
  ButtonFirst->OnClick = [this](forms::TObject*) { session_.First(); };
  ButtonPrevious->OnClick = [this](forms::TObject*) { session_.Previous(); };
  ButtonNext->OnClick = [this](forms::TObject*) { session_.Next(); };
  ButtonLast->OnClick = [this](forms::TObject*) { session_.Last(); };
  ButtonGoTo->OnClick = [this](forms::TObject*) { session_.GoToStep(EditStep->Text()); };
  ButtonAnswer->OnClick = [this](forms::TObject*) {
    // One field: the quotient bit, then the remainder.
    const std::string typed = EditAnswer->Text();
    const std::size_t bit = typed.find_first_not_of(" \t");
    if (bit == std::string::npos) return session_.Answer({}, {});
    session_.Answer(std::string_view(typed).substr(bit, 1), std::string_view(typed).substr(bit + 1));
  };
  ButtonReveal->OnClick = [this](forms::TObject*) { session_.ShowAnswer(); };

  const auto flip_at = [this](std::size_t line, std::size_t index) { session_.ClickReceiver(line, index); };
  ViewReceived->OnClickCharacter = flip_at;
  ViewErrorAlone->OnClickCharacter = flip_at;
  ViewReceived->OnCopy = [this] { return session_.ReceiverCopyText(); };
  ViewErrorAlone->OnCopy = [this] { return session_.ReceiverCopyText(); };
  ButtonFlip->OnClick = [this](forms::TObject*) { session_.FlipBit(EditFlip->Text()); };
  ButtonPattern->OnClick = [this](forms::TObject*) { session_.SetErrorPattern(EditPattern->Text()); };
  ButtonBurst->OnClick = [this](forms::TObject*) {
    session_.AddBurst(EditBurstPosition->Text(), EditBurstLength->Text());
  };
  ButtonUndetectable->OnClick = [this](forms::TObject*) { session_.PickUndetectableError(); };
  ButtonClearError->OnClick = [this](forms::TObject*) { session_.ClearError(); };
  ButtonCopyReceiver->OnClick = [this](forms::TObject*) {
    forms::CopyToClipboard(session_.ReceiverCopyText());
  };

  ShowSummary();
  ShowLines();
  ShowStep();
  ShowReceiver();
  built_ = true;
}

void TFormDivision::Say(forms::TLabel& label, const std::string& text) {
  if (text == label.Caption()) return;
  label.SetCaption(text);
  // What the window says as it opens is read with it; later changes are news.
  if (built_ && !text.empty()) label.Announce();
}

void TFormDivision::ShowSummary() {
  const DivisionSession& s = session_;
  ViewSummary->SetLines(s.SummaryLineCount(), [&s](std::size_t i) { return s.SummaryLine(i); });
  ComboGenerator->SetItemIndex(s.GeneratorChoice());
  Say(*LabelGeneratorMessage, s.GeneratorMessage());
}

void TFormDivision::ShowLines() {
  const DivisionSession& s = session_;
  using View = DivisionSession::View;
  ViewDivision->SetLines(s.LineCount(View::kDivision), [&s](std::size_t i) { return s.Line(View::kDivision, i); });
  ShowCurrentStep();
}

void TFormDivision::ShowCurrentStep() {
  const DivisionSession& s = session_;
  ViewDivision->SetCurrentLine(s.CurrentLine());
  ViewDivision->ShowLines(s.CurrentLine(), s.CurrentLine() + calc::DivisionLayout::kLinesPerStep);
  const auto [first, last] = s.CurrentCharacters();
  ViewDivision->ShowCharacters(first, last);
}

void TFormDivision::ShowStep() {
  const DivisionSession& s = session_;
  ShowCurrentStep();
  Say(*LabelStep, s.StepLineText());
  Say(*LabelStepMessage, s.StepMessage());
}

void TFormDivision::ShowReceiver() {
  const DivisionSession& s = session_;
  Say(*LabelVerdict, s.VerdictLine());
  using View = DivisionSession::View;
  ViewReceived->SetLines(s.LineCount(View::kReceived), [&s](std::size_t i) { return s.Line(View::kReceived, i); });
  ViewErrorAlone->SetLines(s.LineCount(View::kErrorAlone),
                           [&s](std::size_t i) { return s.Line(View::kErrorAlone, i); });
  const auto [first, last] = s.ReceiverCharacters();
  ViewReceived->ShowCharacters(first, last);
  ViewErrorAlone->ShowCharacters(first, last);
  Say(*LabelReceiverMessage, s.ReceiverMessage());
}

void TFormDivision::Divide() { session_.Divide(EditMessage->Text(), EditGenerator->Text()); }

void TFormDivision::PickGenerator() {
  const int choice = ComboGenerator->ItemIndex();
  if (choice == DivisionSession::kOtherGenerator) return session_.SetTypedGenerator(EditGenerator->Text());
  session_.SetGeneratorChoice(choice);
}
