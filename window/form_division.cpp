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
  ButtonAnswer->OnClick = [this](forms::TObject*) { session_.Answer(EditAnswer->Text()); };
  ButtonReveal->OnClick = [this](forms::TObject*) { session_.Reveal(); };

  const auto flip_at = [this](std::size_t, std::size_t index) {
    if (const std::optional<std::size_t> column = session_.ReceiverColumnAt(index)) {
      session_.FlipBit(*column);
    }
  };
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
  Say(*LabelGeneratorMessage, s.GeneratorMessage());
}

void TFormDivision::ShowLines() {
  const DivisionSession& s = session_;
  ViewDivision->SetLines(s.LineCount(), [&s](std::size_t i) { return s.ViewLine(i); });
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
  ViewReceived->SetLines(s.ReceivedLineCount(), [&s](std::size_t i) { return s.ReceivedViewLine(i); });
  ViewErrorAlone->SetLines(s.ErrorLineCount(), [&s](std::size_t i) { return s.ErrorViewLine(i); });
  const auto [first, last] = s.ReceiverCharacters();
  ViewReceived->ShowCharacters(first, last);
  ViewErrorAlone->ShowCharacters(first, last);
  Say(*LabelReceiverMessage, s.ReceiverMessage());
}

void TFormDivision::Divide() {
  if (session_.GeneratorChoice() == DivisionSession::kOtherGenerator) {
    session_.SetTypedGenerator(EditGenerator->Text());
  }
  session_.SetInput(EditMessage->Text());
}

void TFormDivision::PickGenerator() {
  const int choice = ComboGenerator->ItemIndex();
  if (choice == DivisionSession::kOtherGenerator) session_.SetTypedGenerator(EditGenerator->Text());
  session_.SetGeneratorChoice(choice);
}
