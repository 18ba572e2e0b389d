/* picture_sample.cpp -- a window with a labelled picture whose description F5 and « Suivant » step, read over AT-SPI and by Orca */
#include <cstdio>

#include "forms/application.h"
#include "tests/picture_sample.h"

namespace {

class PictureForm : public forms::TForm {
 public:
  explicit PictureForm(forms::TComponent* owner) : TForm(owner, forms::sample::PictureLayout()) {
    picture_ = Find<forms::TPicture>("PictureRegister");
    picture_->SetDrawing(forms::sample::RegisterDrawing());
    picture_->SetDescription(forms::sample::RegisterDescription(0));
    // F5 steps with the focus where it is (on the picture, its new description is told).
    AddShortcut(forms::ShortCut(forms::vkF1 + 4), [this] { Step(); });
    Find<forms::TButton>("ButtonNext")->OnClick = [this](forms::TObject*) { Step(); };
  }

 private:
  void Step() { picture_->SetDescription(forms::sample::RegisterDescription(++step_)); }

  forms::TPicture* picture_ = nullptr;
  int step_ = 0;
};

PictureForm* Form = nullptr;

}  // namespace

int main() {
  try {
    forms::Application->Initialize();
    forms::Application->CreateForm(Form);
    return forms::Application->Run();
  } catch (const forms::Exception& e) {
    std::fprintf(stderr, "picture_sample: %s\n", e.Message().c_str());
    return 1;
  }
}
