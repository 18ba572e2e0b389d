/* form_division.cpp -- the « Division pas à pas » window: controls bound to a DivisionSession */
#include "window/form_division.h"

#include <algorithm>
#include <memory>

#include "forms/application.h"

namespace {

// The session still speaks of the views' 2048-column windows (ViewLine): a
// character past the margin stands Position(ViewColumn()) further in the whole
// line, column c of the dividend at margin + c + c / 4.
std::size_t WindowShift(std::size_t view_column) { return view_column + view_column / 4; }

// The division's whole lines over the session's slices: the current step's
// rows on the band, with the characters it works on in bold.
class DivisionLines : public forms::TLineSource {
 public:
  explicit DivisionLines(const DivisionSession& session) : s_(session) {}
  std::size_t LineCount() const override { return s_.LineCount(); }
  std::size_t LineWidth(std::size_t line) const override { return s_.LineLength(line); }
  forms::TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const override {
    forms::TLineSlice slice{s_.LineSlice(line, first, count), {}, false};
    const std::size_t step = s_.CurrentLine();
    slice.band = s_.StepCount() != 0 && line >= step && line - step < calc::DivisionLayout::kLinesPerStep;
    if (slice.band) {
      auto [from, to] = s_.CurrentCharacters();
      from += WindowShift(s_.ViewColumn());
      to += WindowShift(s_.ViewColumn());
      const std::size_t end = first + slice.text.size();
      if (from < end && to > first) {
        const std::size_t at = std::max(from, first);
        slice.runs.push_back({at - first, std::min(to, end) - at, forms::TTextStyle::kBold});
      }
    }
    return slice;
  }

 private:
  const DivisionSession& s_;
};

// One of the receiver's two divisions, whole.
class ReceiverLines : public forms::TLineSource {
 public:
  ReceiverLines(const DivisionSession& session, bool alone) : s_(session), alone_(alone) {}
  std::size_t LineCount() const override { return alone_ ? s_.ErrorLineCount() : s_.ReceivedLineCount(); }
  std::size_t LineWidth(std::size_t line) const override {
    return alone_ ? s_.ErrorLineLength(line) : s_.ReceivedLineLength(line);
  }
  forms::TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const override {
    return {alone_ ? s_.ErrorLineSlice(line, first, count) : s_.ReceivedLineSlice(line, first, count), {}, false};
  }

 private:
  const DivisionSession& s_;
  bool alone_;
};

}  // namespace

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
    // The session counts a click in its window of the line (see WindowShift).
    const std::size_t shift = WindowShift(session_.ReceiverViewColumn());
    if (shift != 0 && index < shift) return;
    if (const std::optional<std::size_t> column = session_.ReceiverColumnAt(index - shift)) {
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
  ViewDivision->SetSource(std::make_shared<DivisionLines>(s));
  ShowCurrentStep();
}

void TFormDivision::ShowCurrentStep() {
  const DivisionSession& s = session_;
  ViewDivision->SetCurrentLine(s.CurrentLine());
  ViewDivision->ShowLines(s.CurrentLine(), s.CurrentLine() + calc::DivisionLayout::kLinesPerStep);
  const auto [first, last] = s.CurrentCharacters();
  const std::size_t shift = WindowShift(s.ViewColumn());
  ViewDivision->ShowCharacters(first + shift, last + shift);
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
  ViewReceived->SetSource(std::make_shared<ReceiverLines>(s, false));
  ViewErrorAlone->SetSource(std::make_shared<ReceiverLines>(s, true));
  const auto [first, last] = s.ReceiverCharacters();
  const std::size_t shift = WindowShift(s.ReceiverViewColumn());
  ViewReceived->ShowCharacters(first + shift, last + shift);
  ViewErrorAlone->ShowCharacters(first + shift, last + shift);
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
