#pragma once
// Odd descriptions a server may send: unbalanced or broken markup, invalid UTF-8, codes cut at the end.
// Each with what the parser shows for it ("" when only "no crash" is asserted).

#include <string>
#include <vector>

namespace richtexttest {

struct Odd {
  std::string given;
  std::string shown;  // "" when only "no crash" is asserted
};

inline std::vector<Odd> oddTexts() {
  return {
      {"<at>Tom", "<at>Tom"},
      {"Tom</at>", "Tom</at>"},
      {"<at></at>", "@"},
      {"<subject>a<subject>b</subject>", ""},
      {"<key></key><key>", "<key>"},
      {"#{", "#{"},
      {"#{}", "##"},
      {"@{:}", "@"},
      {"${a:b:c}", "a"},
      {"[smile", "[smile"},
      {"a[", "a["},
      {"[]", "[]"},
      {"[smile][", " ["},
      {"<tag type='image' value='1'>", "<tag type='image' value='1'>"},
      {"<tag type='x' value=''></tag>", "<tag type='x' value=''></tag>"},
      {"<tag type='link' value='a'>'>b</tag>", ""},
      {"<tag type='' value=''>x</tag>", ""},
      {"<a href='http://a.cn'>", ""},
      {"<a href='http://a.cn'></a>", ""},
      {"<A HREF='http://a.cn'>x</A>", ""},
      {"http://", "http://"},
      {"www.", "www."},
      {"@.cn", "@.cn"},
      {"\xff\xfe<at>\xc3</at>\xe4\xbd", ""},
      {"\xed\xa0\x80 [smile] \xf4\x90\x80\x80", ""},
      {"😀<at>😀</at>😀", "😀@😀😀"},
      {std::string("a\0b<at>c</at>", 13), ""},
      {"\n\n\n\t\r", ""},
  };
}

}  // namespace richtexttest
