/* form_division.cpp -- the « Division pas à pas » window: controls bound to a DivisionSession */
#include "window/form_division.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "calc/french.h"
#include "forms/application.h"
#include "forms/dialogs.h"
#include "forms/files.h"
#include "window/division_handout.h"
#include "window/form_identify.h"
#include "window/register_drawing.h"

namespace {

using calc::Ansi;
using View = DivisionSession::View;

// A mark is drawn with a colour and a cue of its own: bold, underline or inverse.
forms::TTextStyle StyleOf(calc::Mark mark) {
  // No default case here: a mark the cases don't name falls through to the plain style below, so
  // unknown text still gets drawn.
  switch (mark) {
    case calc::Mark::kQuotientBit: return forms::TTextStyle::kBold;
    case calc::Mark::kDivided: return forms::TTextStyle::kUnderline;
    case calc::Mark::kBroughtDown: return forms::TTextStyle::kBoldUnderline;
    case calc::Mark::kFlipped: return forms::TTextStyle::kInverse;
  }
  return forms::TTextStyle::kPlain;
}

// One of the window's three views over the session's slices, with their marks.
class SessionLines : public forms::TLineSource {
 public:
  // Keeps a reference, not a copy: the session must outlive each source made from it. A source
  // therefore reports what the session holds when it is asked, not what it held when it was made.
  SessionLines(const DivisionSession& session, View view) : s_(session), view_(view) {}
  std::size_t LineCount() const override { return s_.LineCount(view_); }
  std::size_t LineWidth(std::size_t line) const override { return s_.LineLength(view_, line); }
  // Runs keep their first and count as the session gives them; only the mark is translated, into a
  // text style. The slice is a local copy, so its text can be moved out before its marks are read.
  forms::TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const override {
    DivisionSession::Slice slice = s_.LineSlice(view_, line, first, count);
    forms::TLineSlice shown{std::move(slice.text), {}, slice.band};
    shown.runs.reserve(slice.marks.size());
    for (const calc::MarkRun& run : slice.marks) shown.runs.push_back({run.first, run.count, StyleOf(run.mark)});
    return shown;
  }

 private:
  const DivisionSession& s_;
  View view_;
};

// The views' text heights, in layout pixels, that Ctrl+plus and Ctrl+minus go
// through; Ctrl+0 comes back to the window's own.
constexpr int kZoomHeights[] = {9, 11, 13, 15, 18, 22, 26, 32, 40};
// An index into kZoomHeights, not a height: step 1 is 11 px. It has to agree with the initial
// value of zoom_, or Ctrl+0 would not come back to the size the window opened with.
constexpr int kDefaultZoom = 1;
constexpr int kZoomSteps = static_cast<int>(std::size(kZoomHeights));

// The characters a line of the right column's views holds at the window's own
// text height: the pages' sentences are cut to it.
constexpr std::size_t kPageColumns = 46;
// The register's picture at the window's own zoom, at most: its drawing's
// units are a little small for a projector.
constexpr double kPictureScale = 1.5;

// The status line's colours by what it says, each at least 4.5:1 on the
// window's grey (212, 208, 200): navy 10.4, a dark green 4.8, maroon 7.1.
constexpr forms::TColor kRightColor{0x00, 0x64, 0x00};
// A wrong answer and a refusal share maroon, so the colour alone does not tell them apart; the
// message text has to.
forms::TColor ToneColor(Tone tone) {
  switch (tone) {
    case Tone::kInfo: return forms::clNavy;
    case Tone::kRight: return kRightColor;
    case Tone::kWrong:
    case Tone::kError: return forms::clMaroon;
  }
  return forms::clMaroon;
}

}  // namespace

TFormDivision::TFormDivision(forms::TComponent* Owner, std::string input,
                             const calc::GeneratorSelection& selection)
    : forms::TForm(Owner, FormDivisionLayout()), session_(std::move(input), selection) {
  // Must come before Bind(), which dereferences the control members; they are null until the
  // layout's rows have been bound to them.
  BindControls(FormDivisionLayout());
  Bind();
}

// The handlers set in Bind() pass their session work through here. The catch order matters:
// bad_alloc derives from std::exception and would get the general message if it came second.
void TFormDivision::Act(const std::function<void()>& action) noexcept {
  try {
    action();
    return;
  } catch (const std::bad_alloc&) {
    Fail(Ansi("mémoire insuffisante : l'opération est abandonnée, la division reste telle qu'elle était"));
  } catch (const std::exception& e) {
    Fail(Ansi("l'opération a échoué (") + e.what() + ")");
  } catch (...) {
    Fail(Ansi("l'opération a échoué"));
  }
}

// Called from Act's catch blocks, where a second exception would have no handler left above it;
// since this is noexcept, letting one out would end the program.
void TFormDivision::Fail(const std::string& text) noexcept {
  try {
    SayTone(*LabelStepMessage, text, Tone::kError);
  } catch (...) {
    // Nothing left to say it with: the window stays as it was.
  }
}

// The assignment happens only once text() has returned, so a failure leaves the result empty while
// Act puts the reason on the message line.
std::string TFormDivision::Copied(const std::function<std::string()>& text) noexcept {
  std::string copied;
  Act([&] { copied = text(); });
  return copied;
}

// Sets the button's single handler, replacing an earlier one. The action is moved into the handler
// and kept there, so it may capture `this` but not locals of the caller.
void TFormDivision::OnClick(forms::TButton* button, std::function<void()> action) {
  button->OnClick = [this, action = std::move(action)](forms::TObject*) { Act(action); };
}

void TFormDivision::OnReturn(forms::TEdit* field, forms::TButton* button) {
  // The button's handler is looked up when Return is pressed, not when the field is bound, so the
  // two can be bound in either order. A disabled button ignores Return just as it ignores a click.
  field->OnReturn = [this, button](forms::TObject*) {
    if (button->OnClick && button->Enabled()) button->OnClick(button);
  };
}

// Works in a fixed order: fill the fields from the session, connect the session's callbacks,
// connect the controls, then draw once. After that, control handlers call the session, and the
// session's callbacks redraw what has changed.
void TFormDivision::Bind() {
  DivisionSession& s = session_;
  EditMessage->SetText(s.Input());
  ComboGenerator->SetItems(DivisionSession::GeneratorItems());
  ComboGenerator->SetItemIndex(s.GeneratorChoice());

  // These four callbacks carry changes from the session back to the controls. A handler below that
  // only calls the session relies on them for its redraw.
  s.OnSummaryChange = [this] { ShowSummary(); };
  s.OnLinesChange = [this] { ShowLines(); };
  s.OnStepChange = [this] { ShowStep(); };
  s.OnReceiverChange = [this] { ShowReceiver(); };

  ViewDivision->SetSource(std::make_shared<SessionLines>(s, View::kDivision));
  ViewReceived->SetSource(std::make_shared<SessionLines>(s, View::kReceived));
  ViewErrorAlone->SetSource(std::make_shared<SessionLines>(s, View::kErrorAlone));

  EditInit->SetText(s.TypedFreeParameters().init);
  EditXorout->SetText(s.TypedFreeParameters().xorout);
  OnClick(ButtonDivide, [this] { session_.Divide(EditMessage->Text(), EditGenerator->Text(), FreeFields()); });
  ComboVariant->OnChange = [this](forms::TObject*) {
    Act([this] { session_.SetVariantChoice(ComboVariant->ItemIndex(), FreeFields()); });
  };
  // A check box is taken as it is clicked; the fields by Diviser or Return.
  for (forms::TCheckBox* check : {CheckRefin, CheckRefout}) {
    // ShowSummary() runs outside Act, so the boxes go back to the session's values even when the
    // change failed halfway.
    check->OnClick = [this](forms::TObject*) {
      Act([this] { session_.SetFreeParameters(FreeFields()); });
      ShowSummary();
    };
  }
  ComboGenerator->OnChange = [this](forms::TObject*) { Act([this] { PickGenerator(); }); };
  // Typing a generator is choosing « autre »: the list says so at once, and
  // Diviser (or Return) takes it.
  EditGenerator->OnChange = [this](forms::TObject*) {
    // Changes the list only. The session keeps its present generator until Divide is called, so
    // half-typed text is not divided.
    ComboGenerator->SetItemIndex(DivisionSession::kOtherGenerator);
  };
  CheckCompact->OnClick = [this](forms::TObject*) {
    Act([this] { session_.SetCompact(CheckCompact->Checked()); });
    // Read back from the session rather than assumed: if the change was not taken or threw, the
    // box returns to the state in force.
    CheckCompact->SetChecked(session_.Compact());
  };
  CheckExercise->OnClick = [this](forms::TObject*) {
    Act([this] { session_.SetExercise(CheckExercise->Checked()); });
    ShowSwitches();
  };
  CheckReveal->OnClick = [this](forms::TObject*) {
    Act([this] { session_.SetReveal(CheckReveal->Checked()); });
    ShowSwitches();
  };
  CheckGroups->OnClick = [this](forms::TObject*) {
    Act([this] { session_.SetGrouped(CheckGroups->Checked()); });
    ShowSwitches();
  };
  OnClick(ButtonCopy, [this] { Copy(session_.CopyText()); });
  OnClick(ButtonSave, [this] { Save(); });
  OnClick(ButtonIdentify, [this] { OpenFormIdentify(EditMessage->Text()); });
  ViewDivision->OnCopy = [this] { return Copied([this] { return session_.CopyText(); }); };

  // The view's keys and clicks move its current line; the step follows it and
  // the view is put back on the step's first row.
  ViewDivision->OnCurrentLineChange = [this](forms::TObject*) {
    // The clicked line may be any row of a step; FollowLine turns it into a step, and the redraw
    // then uses the session's own current line, which can differ from the one clicked.
    Act([this] { session_.FollowLine(ViewDivision->CurrentLine()); });
    ShowCurrentStep();
  };
  OnClick(ButtonFirst, [this] { session_.First(); });
  OnClick(ButtonPrevious, [this] { session_.Previous(); });
  OnClick(ButtonNext, [this] { session_.Next(); });
  OnClick(ButtonLast, [this] { session_.Last(); });
  OnClick(ButtonGoTo, [this] { session_.GoToStep(EditStep->Text()); });
  OnClick(ButtonAnswer, [this] { session_.Answer(EditAnswerBit->Text(), EditAnswer->Text()); });
  OnClick(ButtonReveal, [this] { session_.ShowAnswer(); });

  // Only the received frame takes clicks. The view of the error alone is read-only here, though
  // both views copy the same receiver text.
  const auto click_receiver = [this](std::size_t line, std::size_t index) {
    Act([&] { session_.ClickReceiver(line, index); });
  };
  ViewReceived->OnClickCharacter = click_receiver;
  const auto copy_receiver = [this] { return Copied([this] { return session_.ReceiverCopyText(); }); };
  ViewReceived->OnCopy = copy_receiver;
  ViewErrorAlone->OnCopy = copy_receiver;
  OnClick(ButtonFlip, [this] { session_.FlipBit(EditFlip->Text()); });
  OnClick(ButtonPattern, [this] { session_.SetErrorPattern(EditPattern->Text()); });
  OnClick(ButtonBurst, [this] { session_.AddBurst(EditBurstPosition->Text(), EditBurstLength->Text()); });
  OnClick(ButtonUndetectable, [this] { session_.PickUndetectableError(); });
  OnClick(ButtonClearError, [this] { session_.ClearError(); });
  OnClick(ButtonCopyReceiver, [this] { Copy(session_.ReceiverCopyText()); });

  // The right column's pages.
  ComboPage->SetItems({Ansi("Récepteur"), Ansi("Registre à décalage"), Ansi("Analyse du générateur")});
  ComboPage->OnChange = [this](forms::TObject*) {
    Act([this] {
      const int picked = ComboPage->ItemIndex();
      // An index outside 0 to 2 (such as -1 for no selection) is ignored before the cast. The
      // combo's items must stay in the order of the Page enumerators, because the index is the
      // page.
      if (picked >= 0 && picked <= static_cast<int>(Page::kAnalysis)) ShowPage(static_cast<Page>(picked));
    });
  };
  PictureRegister->SetMaxScale(kPictureScale);
  ComboAlgorithm->SetItems(RegisterPage::AlgorithmItems());
  ComboAlgorithm->SetItemIndex(register_.Algorithm());
  ComboAlgorithm->OnChange = [this](forms::TObject*) {
    Act([this] {
      register_.SetAlgorithm(ComboAlgorithm->ItemIndex());
      ShowRegister();
    });
  };
  OnClick(ButtonCopyRegister, [this] { Copy(register_.CopyText()); });
  ViewRegister->OnCopy = [this] { return Copied([this] { return register_.CopyText(); }); };
  OnClick(ButtonAnalyse, [this] { StartAnalysis(); });
  OnClick(ButtonCancelAnalysis, [this] { CancelAnalysis(); });
  OnClick(ButtonInject, [this] { InjectError(); });
  OnClick(ButtonCopyAnalysis, [this] { Copy(analysis_.CopyText()); });
  ViewAnalysis->OnCopy = [this] { return Copied([this] { return analysis_.CopyText(); }); };

  // Return in a field presses the button it goes with.
  OnReturn(EditMessage, ButtonDivide);
  OnReturn(EditGenerator, ButtonDivide);
  OnReturn(EditInit, ButtonDivide);
  OnReturn(EditXorout, ButtonDivide);
  OnReturn(EditStep, ButtonGoTo);
  OnReturn(EditAnswerBit, ButtonAnswer);
  OnReturn(EditAnswer, ButtonAnswer);
  OnReturn(EditFlip, ButtonFlip);
  OnReturn(EditPattern, ButtonPattern);
  OnReturn(EditBurstPosition, ButtonBurst);
  OnReturn(EditBurstLength, ButtonBurst);

  // Ctrl+plus, Ctrl+minus and Ctrl+0 (main keyboard or keypad) zoom the views.
  for (const std::uint16_t key : {forms::vkOemPlus, forms::vkAdd}) {
    // zoom_ is read at each key press, and Zoom() clamps the result, so no bound is needed here.
    AddShortcut(forms::ShortCut(key, forms::scCtrl), [this] { Zoom(zoom_ + 1); });
  }
  for (const std::uint16_t key : {forms::vkOemMinus, forms::vkSubtract}) {
    AddShortcut(forms::ShortCut(key, forms::scCtrl), [this] { Zoom(zoom_ - 1); });
  }
  // '0' is given the type std::uint16_t explicitly because a loop over a braced list needs one
  // element type.
  for (const std::uint16_t key : {std::uint16_t{'0'}, forms::vkNumpad0}) {
    AddShortcut(forms::ShortCut(key, forms::scCtrl), [this] { Zoom(kDefaultZoom); });
  }

  // The first drawing is done by hand, since the session's callbacks only report later changes.
  // built_ is set last so that Say() stays silent for the opening texts.
  ShowSummary();
  ShowLines();
  ShowStep();
  ShowReceiver();
  ShowPage(Page::kReceiver);
  built_ = true;
}

// Members go in reverse order of declaration: job_ is destroyed before analysis_ and session_,
// which its callbacks use. Keep job_ declared after them.
TFormDivision::~TFormDivision() = default;

void TFormDivision::Say(forms::TLabel& label, const std::string& text) {
  // An unchanged text is neither set nor announced again, so redraws can call this freely without
  // making a screen reader repeat itself.
  if (text == label.Caption()) return;
  label.SetCaption(text);
  // What the window says as it opens is read with it; later changes are news.
  if (built_ && !text.empty()) label.Announce();
}

void TFormDivision::SayTone(forms::TLabel& label, const std::string& text, Tone tone) {
  forms::TFont font = label.Font();
  font.color = ToneColor(tone);
  // The colour is set before the text, so a new message does not appear in the previous one's
  // colour. If only the tone changes, the label is recoloured and nothing is announced.
  if (!(font == label.Font())) label.SetFont(font);
  Say(label, text);
}

// Copies the session's state into the boxes, so a click that was refused or had side effects on
// another switch shows as it really stands.
void TFormDivision::ShowSwitches() {
  const DivisionSession& s = session_;
  CheckCompact->SetChecked(s.Compact());
  CheckCompact->SetEnabled(s.CompactEnabled());
  CheckExercise->SetChecked(s.Exercise());
  CheckReveal->SetChecked(s.RevealStepByStep());
  CheckGroups->SetChecked(s.Grouped());
}

void TFormDivision::ShowSummary() {
  const DivisionSession& s = session_;
  // The callback's `s` refers to the member session_, not to something local to this function, so
  // it stays valid after the return for as long as the form lives.
  ViewSummary->SetLines(s.SummaryLineCount(), [&s](std::size_t i) { return s.SummaryLine(i); });
  if (ComboGenerator->ItemIndex() != s.GeneratorChoice()) ComboGenerator->SetItemIndex(s.GeneratorChoice());
  std::vector<std::string> items = s.VariantItems();
  // The list is refilled only when its items differ from the last ones set. Items go in before the
  // index below, which only has meaning in the new list.
  if (items != variant_items_) {
    ComboVariant->SetItems(items);
    variant_items_ = std::move(items);
  }
  if (ComboVariant->ItemIndex() != s.VariantChoice()) ComboVariant->SetItemIndex(s.VariantChoice());
  const bool free = s.FreeParametersEnabled();
  const std::initializer_list<forms::TControl*> free_controls{EditInit, EditXorout, CheckRefin, CheckRefout};
  for (forms::TControl* control : free_controls) control->SetEnabled(free);
  // Only the two boxes are written back; the init and xorout fields are left alone, so text being
  // typed there survives a redraw.
  CheckRefin->SetChecked(s.TypedFreeParameters().refin);
  CheckRefout->SetChecked(s.TypedFreeParameters().refout);
  // The views are named after these: renamed only when they change.
  if (const std::string title = s.ReceiverTitle(); title != LabelReceiver->Caption()) LabelReceiver->SetCaption(title);
  if (const std::string title = s.ErrorAloneTitle(); title != LabelErrorAlone->Caption()) {
    LabelErrorAlone->SetCaption(title);
  }
  Say(*LabelGeneratorMessage, s.GeneratorMessage());
  // A changed generator or message length needs a new analysis, but only at once when that page is
  // on show; otherwise ShowPage() asks when the user turns to it.
  if (page_ == Page::kAnalysis) AskAnalysis();
}

// Takes the fields as typed, without checking them; they go to the session as raw text.
DivisionSession::FreeParameters TFormDivision::FreeFields() const {
  DivisionSession::FreeParameters free;
  free.init = EditInit->Text();
  free.xorout = EditXorout->Text();
  free.refin = CheckRefin->Checked();
  free.refout = CheckRefout->Checked();
  return free;
}

void TFormDivision::ShowLines() {
  // The lines as a whole may have changed, so the view gets a new source; a mere change of step
  // only needs the Refresh() in ShowCurrentStep().
  ViewDivision->SetSource(std::make_shared<SessionLines>(session_, View::kDivision));
  ShowSwitches();
  ShowCurrentStep();
}

void TFormDivision::ShowCurrentStep() {
  const DivisionSession& s = session_;
  ViewDivision->Refresh();
  // The cursor goes to the step's first row, then the view scrolls to show all of the step's rows,
  // and last sideways to its columns. The end passed to ShowLines is one past the last row.
  ViewDivision->SetCurrentLine(s.CurrentLine());
  ViewDivision->ShowLines(s.CurrentLine(), s.CurrentLine() + calc::DivisionLayout::kLinesPerStep);
  const auto [first, last] = s.CurrentCharacters();
  ViewDivision->ShowCharacters(first, last);
}

void TFormDivision::ShowStep() {
  const DivisionSession& s = session_;
  ShowCurrentStep();
  ShowSwitches();
  Say(*LabelStep, s.StepLineText());
  SayTone(*LabelStepMessage, s.StepMessage(), s.StepMessageTone());
  Say(*LabelScore, s.ScoreLine());
  // The answer fields are emptied once per round, when the session's counter has moved on. A
  // redraw within the same round keeps what the student has typed.
  if (s.AnswerRound() != answer_round_) {
    answer_round_ = s.AnswerRound();
    EditAnswerBit->Clear();
    EditAnswer->Clear();
  }
  // A hidden register page is not kept up to date; ShowPage() redraws it when it is shown.
  if (page_ == Page::kRegister) ShowRegister();
}

void TFormDivision::ShowReceiver() {
  const DivisionSession& s = session_;
  Say(*LabelVerdict, s.VerdictLine());
  ViewReceived->SetSource(std::make_shared<SessionLines>(s, View::kReceived));
  ViewErrorAlone->SetSource(std::make_shared<SessionLines>(s, View::kErrorAlone));
  // Both views get the same character range, so the error stays lined up under the frame it was
  // applied to.
  const auto [first, last] = s.ReceiverCharacters();
  ViewReceived->ShowCharacters(first, last);
  ViewErrorAlone->ShowCharacters(first, last);
  Say(*LabelReceiverMessage, s.ReceiverMessage());
}

void TFormDivision::PickGenerator() {
  const int choice = ComboGenerator->ItemIndex();
  // The « autre » entry has no generator of its own, so its text is taken from the field; other
  // entries are passed on by index.
  if (choice == DivisionSession::kOtherGenerator) {
    session_.SetTypedGenerator(EditGenerator->Text());
  } else {
    session_.SetGeneratorChoice(choice);
  }
}

void TFormDivision::Zoom(int step) {
  // With nine heights the step stays within 0 to 8: Ctrl+plus at step 8 asks for 9 and gets 8
  // again, 40 px.
  zoom_ = std::clamp(step, 0, kZoomSteps - 1);
  for (forms::TLineView* view : {ViewSummary, ViewDivision, ViewReceived, ViewErrorAlone, ViewRegister, ViewAnalysis}) {
    forms::TFont font = view->Font();
    // Negated to match the sign the layouts use for font heights, such as -11.
    font.height = -kZoomHeights[zoom_];
    view->SetFont(font);
  }
  // The picture grows with the text, as far as its box lets it.
  PictureRegister->SetMaxScale(kPictureScale * kZoomHeights[zoom_] / kZoomHeights[kDefaultZoom]);
  // A new text height changes which rows and columns fit, so the current step is scrolled back
  // into view.
  ShowCurrentStep();
}

void TFormDivision::Copy(const std::string& text) {
  if (forms::CopyToClipboard(text) == forms::TCopyResult::TooLarge) {
    SayTone(*LabelStepMessage, std::string(forms::CopyTooLargeMessage()), Tone::kError);
  }
}

void TFormDivision::Save() {
  const std::optional<std::string> path =
      forms::AskSaveFileName(*this, Ansi("Enregistrer la division"), "division.html", Ansi("Page HTML"), "html");
  // No path means the dialog gave none: nothing is written and the message line is left as it was.
  if (!path) return;
  // An empty string means success; otherwise it is the message to show. An exception while the
  // handout is built reaches the Act around the button's handler.
  const std::string failure = forms::WriteFileAtomically(*path, HandoutHtml(HandoutOf(session_)));
  if (failure.empty()) {
    SayTone(*LabelStepMessage, Ansi("enregistré : ") + *path, Tone::kInfo);
  } else {
    SayTone(*LabelStepMessage, failure, Tone::kError);
  }
}

void TFormDivision::ShowPage(Page page) {
  const std::initializer_list<forms::TControl*> receiver{
      LabelReceiver, LabelVerdict, PanelReceived, PanelErrorAlone, PanelFlip, PanelPattern, PanelBurstPosition,
      PanelBurstLength, ButtonBurst, ButtonUndetectable, ButtonClearError, ButtonCopyReceiver, LabelReceiverMessage};
  const std::initializer_list<forms::TControl*> shift_register{PanelAlgorithm, PanelRegisterPicture,
                                                               PanelRegisterText, ButtonCopyRegister};
  const std::initializer_list<forms::TControl*> analysis{LabelAnalysisState, ButtonAnalyse,       ButtonCancelAnalysis,
                                                         PanelAnalysis,      ButtonInject,        ButtonCopyAnalysis,
                                                         LabelAnalysisMessage};
  // Set before AskAnalysis() below, which starts a job only when page_ is already the analysis
  // page.
  page_ = page;
  // Shown before the others hide, so that the focus has somewhere to go.
  const auto show = [](std::initializer_list<forms::TControl*> controls, bool visible) {
    for (forms::TControl* control : controls) control->SetVisible(visible);
  };
  // The conditional copies only a list's handle; the pointers stay in the named lists above, which
  // live until the function returns.
  show(page == Page::kReceiver ? receiver : page == Page::kRegister ? shift_register : analysis, true);
  if (page != Page::kReceiver) show(receiver, false);
  if (page != Page::kRegister) show(shift_register, false);
  if (page != Page::kAnalysis) show(analysis, false);
  if (ComboPage->ItemIndex() != static_cast<int>(page)) ComboPage->SetItemIndex(static_cast<int>(page));
  if (page == Page::kRegister) ShowRegister();
  if (page == Page::kAnalysis) {
    // AskAnalysis() returns without drawing when the question is unchanged, so ShowAnalysis() must
    // follow it to bring the page up to date.
    AskAnalysis();
    ShowAnalysis();
  }
}

void TFormDivision::ShowRegister() {
  const DivisionSession& s = session_;
  const calc::Division& division = s.Division();
  RegisterKey key{s.Input(), division.divisor(), s.Variant()};
  // On the first call register_key_ is empty and the test stops there, before it is dereferenced.
  // Later, only a change of message, generator or variant rebuilds the register; moving between
  // steps just calls SetStep().
  if (!register_key_ || register_key_->input != key.input || !(register_key_->divisor == key.divisor) ||
      !(register_key_->variant == key.variant)) {
    register_.Take(key.input, key.divisor, key.variant);
    register_key_ = std::move(key);
  }
  // True in an exercise while the current step lies beyond those revealed: with 3 revealed, step 4
  // waits and step 3 does not. An empty division never waits.
  const bool waiting = s.Exercise() && s.StepCount() != 0 && s.StepNumber() > s.RevealedSteps();
  register_.SetStep(s.StepNumber(), waiting);
  // Shared with the callback, which the view may call after this function has returned.
  auto lines = std::make_shared<std::vector<std::string>>(register_.WrappedLines(kPageColumns));
  ViewRegister->SetLines(lines->size(), [lines](std::size_t i) { return (*lines)[i]; });
  const calc::ShiftRegister* reg = register_.Shown();
  // Shown() may be null, in which case the picture gets an empty drawing and the clock is not
  // asked for.
  PictureRegister->SetDrawing(reg ? RegisterDrawing(*reg, register_.ShownClock()) : forms::TDrawing{});
  PictureRegister->SetDescription(register_.Description());
}

void TFormDivision::AskAnalysis() {
  const calc::Division& division = session_.Division();
  // The dividend is longer than the message by the generator's width: 24 bits with a width of 16
  // leave 8 data bits.
  const std::uint64_t data_bits = division.dividend().size() - division.width();
  // The same question as before keeps its result, or the job still working on it.
  if (!analysis_.Ask(division.divisor(), data_bits)) return;
  // The old question's answer is of no use any more.
  job_.reset();
  if (page_ == Page::kAnalysis) StartAnalysis();
  ShowAnalysis();
}

void TFormDivision::StartAnalysis() {
  // The old job goes first, so its callbacks cannot report into the analysis that Started() is
  // about to open.
  job_.reset();
  // A copy for the worker, which thus does not read analysis_ while the window goes on using it.
  // The answer travels back in a shared slot, filled by the worker and read when the job ends.
  const AnalysisPage::Question question = analysis_.Asked();
  auto answer = std::make_shared<std::optional<AnalysisPage::Answer>>();
  analysis_.Started();
  job_ = std::make_unique<forms::TBackgroundJob>(
      [question, answer](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
        *answer = AnalysisPage::Compute(question, calc::AnalysisControl{progress, &cancel});
      },
      [this](double fraction) {
        // Progress refreshes only the state line and buttons; wrapping the result again at each
        // report would be wasted work.
        analysis_.Progress(fraction);
        ShowAnalysisState();
      },
      [this, answer](std::exception_ptr failure) {
        Act([&] {
          // This inner try sorts the outcomes into states of the analysis page. What is not a
          // std::exception passes on to Act, which reports it on the step message line.
          try {
            if (failure) std::rethrow_exception(failure);
            if (*answer) analysis_.Finish(std::move(**answer));
          } catch (const calc::AnalysisCancelled&) {
            // Has its own handler ahead of the general one, so a cancelled analysis is not shown
            // as failed.
            analysis_.Cancelled();
          } catch (const std::bad_alloc&) {
            analysis_.Failed(Ansi("mémoire insuffisante"));
          } catch (const std::exception& e) {
            analysis_.Failed(e.what());
          }
          ShowAnalysis();
        });
      });
  ShowAnalysis();
}

void TFormDivision::CancelAnalysis() {
  // Only asks the job to stop. The page changes state later, when the job's end callback receives
  // AnalysisCancelled.
  if (job_ && !job_->Finished()) job_->Cancel();
}

void TFormDivision::ShowAnalysis() {
  auto wrapped = std::make_shared<AnalysisPage::Wrapped>(analysis_.WrappedLines(kPageColumns));
  ViewAnalysis->SetLines(wrapped->lines.size(), [wrapped](std::size_t i) { return wrapped->lines[i]; });
  if (analysis_.GetState() == AnalysisPage::State::kDone) {
    if (const std::optional<std::size_t> first = analysis_.FirstErrorLine()) {
      const auto piece = std::find(wrapped->whole.begin(), wrapped->whole.end(), *first);
      const auto line = static_cast<std::size_t>(piece - wrapped->whole.begin());
      const auto end = static_cast<std::size_t>(std::find_if(piece, wrapped->whole.end(),
                                                             [first](std::size_t w) { return w != *first; }) -
                                                wrapped->whole.begin());
      ViewAnalysis->SetCurrentLine(line);
      ViewAnalysis->ShowLines(line, end);
    }
  }
  // Kept so that InjectError() can map the view's current line back through the very wrapping on
  // display.
  analysis_view_ = std::move(wrapped);
  ShowAnalysisState();
}

void TFormDivision::ShowAnalysisState() {
  const bool running = analysis_.GetState() == AnalysisPage::State::kRunning;
  // Analyse and cancel are enabled in turn, never together; injecting waits for a finished result
  // because it takes its error from one.
  ButtonCancelAnalysis->SetEnabled(running);
  ButtonAnalyse->SetEnabled(!running);
  ButtonInject->SetEnabled(analysis_.GetState() == AnalysisPage::State::kDone);
  const std::string line = analysis_.StateLine();
  // Compared first, since progress reports can leave the line's text unchanged.
  if (line != LabelAnalysisState->Caption()) LabelAnalysisState->SetCaption(line);
  // Read out by quarters, not at every percent.
  if (built_ && !analysis_.ProgressNews().empty() && page_ == Page::kAnalysis) LabelAnalysisState->Announce();
}

void TFormDivision::InjectError() {
  const std::size_t piece = ViewAnalysis->CurrentLine();
  std::optional<calc::Codeword> error;
  // The current line may have no entry, for instance before anything has been shown; the error
  // then stays empty and the user is told where to place the cursor.
  if (analysis_view_ && piece < analysis_view_->whole.size()) {
    error = analysis_.CodewordOfLine(analysis_view_->whole[piece]);
  }
  if (!error) {
    SayTone(*LabelAnalysisMessage,
            Ansi("placez la ligne courante sur une ligne qui nomme une erreur (« Pour ce message » ou « HD … »)"),
            Tone::kError);
    return;
  }
  session_.InjectCodeword(*error);
  // The session reports a refusal through its receiver message. It is repeated here because the
  // receiver page, with its own label, is hidden at this point.
  if (!session_.ReceiverMessage().empty()) {
    SayTone(*LabelAnalysisMessage, session_.ReceiverMessage(), Tone::kError);
    return;
  }
  // Clears an earlier refusal, so that it is not still there when the user comes back to this
  // page.
  Say(*LabelAnalysisMessage, "");
  // The student sees the check miss it.
  ShowPage(Page::kReceiver);
}
