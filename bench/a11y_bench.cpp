/* a11y_bench.cpp -- the accessibility module's text-at-offset on an 8-character and an 8,000,000-character field */
#include <FL/Fl_Input.H>
#include <atk/atk.h>
#include <benchmark/benchmark.h>

#include <climits>
#include <map>
#include <memory>
#include <string>

#include "forms/fltk/a11y/atk_objects.h"

namespace {

using forms::fltk::accessibility::ObjectFor;

// A field of `chars` binary digits, as the program's first field holds them: a
// single word as long as the text. Made once per size; no display is needed.
AtkText* FieldOf(int chars) {
  static std::map<int, std::unique_ptr<Fl_Input>> fields;
  auto& field = fields[chars];
  if (!field) {
    forms::fltk::accessibility::RegisterTypes();
    field = std::make_unique<Fl_Input>(0, 0, 100, 20);
    field->maximum_size(INT_MAX);
    std::string text;
    for (int i = 0; i < chars; ++i) text.push_back("10010001"[i % 8]);
    field->value(text.data(), chars);
  }
  return ATK_TEXT(ObjectFor(field.get()));
}

// Arguments: the field's length, the granularity. The offset is the middle.
void TextAtOffset(benchmark::State& state) {
  const int chars = static_cast<int>(state.range(0));
  const auto granularity = static_cast<AtkTextGranularity>(state.range(1));
  AtkText* text = FieldOf(chars);
  for (auto _ : state) {
    gint start = 0, end = 0;
    gchar* piece = atk_text_get_string_at_offset(text, chars / 2, granularity, &start, &end);
    benchmark::DoNotOptimize(piece);
    g_free(piece);
  }
  state.SetLabel(granularity == ATK_TEXT_GRANULARITY_CHAR   ? "character"
                 : granularity == ATK_TEXT_GRANULARITY_WORD ? "word"
                                                            : "line");
}
BENCHMARK(TextAtOffset)
    ->ArgsProduct({{8, 8'000'000},
                   {ATK_TEXT_GRANULARITY_CHAR, ATK_TEXT_GRANULARITY_WORD, ATK_TEXT_GRANULARITY_LINE}})
    ->Unit(benchmark::kMicrosecond);

// What every turn of FLTK's loop asks of a field (a pointer move is one turn):
// its length and caret, compared with what was last told.
void CaretAndLength(benchmark::State& state) {
  AtkText* text = FieldOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(atk_text_get_caret_offset(text));
    benchmark::DoNotOptimize(atk_text_get_character_count(text));
  }
}
BENCHMARK(CaretAndLength)->Arg(8)->Arg(8'000'000);

}  // namespace

BENCHMARK_MAIN();
