/*
 * Parses trace text line by line into cTraceFrame values. From each JSON line it copies the hero
 * object, the optional chars array and the optional log strings into plain structs.
 */
#include "support/trace_reader.h"

#include <sstream>

#include "data/json.h"

namespace m4::test {

namespace {
cTraceBody ReadBody(const data::cJson& o) {
  cTraceBody b;
  // Each field is optional, and an absent field keeps its zero default.
  if (const data::cJson* v = o.Get("x")) v->GetReal(b.x);
  if (const data::cJson* v = o.Get("y")) v->GetReal(b.y);
  if (const data::cJson* v = o.Get("dir")) v->GetInt(b.dir);
  if (const data::cJson* v = o.Get("hp")) v->GetInt(b.hp);
  if (const data::cJson* v = o.Get("vanished")) v->GetInt(b.vanished);
  return b;
}
}  // namespace

std::vector<cTraceFrame> ReadTrace(const std::string& text) {
  std::vector<cTraceFrame> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    data::cJson j;
    std::string error;
    if (!data::cJson::Parse(line, j, error)) break;
    const data::cJson* h = j.Get("hero");
    // A line without a hero object ends the reading, just as a line that fails to parse does.
    if (!h || !h->IsObject()) break;
    cTraceFrame f;
    f.hero = ReadBody(*h);
    // Each element of chars becomes one body, read the same way as the hero.
    if (const data::cJson* chars = j.Get("chars"))
      for (const data::cJson& c : chars->Items()) f.chars.push_back(ReadBody(c));
    // Log entries are joined with a line feed after each one, so the entries "a" and "b" give
    // "a\nb\n".
    if (const data::cJson* log = j.Get("log"))
      for (const data::cJson& s : log->Items()) f.log += s.Str() + "\n";
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace m4::test
