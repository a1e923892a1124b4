/*
 * Checks a finished page by driving a headless browser and PDF tools through the shell and reading
 * back the files they leave in the page's folder. A copy of the page with a measuring script added
 * is loaded in a narrow window, and its dumped DOM carries the script's verdict. The page itself
 * is then printed to PDF, whose text must hold the words taken from the table headings. Findings
 * gather in one string, while a tool that fails to run ends the check early.
 */
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "browser_check.h"
#include "test_support.h"

namespace qvtest {

namespace {

// A probe for a phone's window: whether the page scrolls sideways and which
// texts of its charts are drawn less than 9 pixels high.
const char* kPhoneProbe =
    "<script>window.addEventListener('load',function(){var bad=[];"
    "var w=document.documentElement.scrollWidth,iw=window.innerWidth;"
    "if(w>iw)bad.push('scrolls '+w+' in '+iw);"
    "document.querySelectorAll('svg text').forEach(function(t,i){var r=t.getBoundingClientRect();"
    "if(t.textContent.length>0&&r.height<9)bad.push('text '+i+' '+r.height.toFixed(1))});"
    "var p=document.createElement('pre');p.id='probe';"
    "p.textContent='phone: '+(bad.length?bad.slice(0,8).join(','):'ok')+' width '+iw;"
    "document.body.appendChild(p)});</script>";

// The words of every column heading of every table of `page` (its first
// row's header cells), its "&#39;" an apostrophe again.
std::vector<std::string> headingWords(const std::string& page) {
  std::vector<std::string> words;
  for (std::size_t at = 0; (at = page.find("<table id=\"", at)) != std::string::npos; ++at) {
    const std::size_t row = page.find("</tr>", at);
    // Only cells before the table's first row end count; npos is never below `row`, so running out
    // of cells ends the loop too.
    for (std::size_t th = at; (th = page.find("<th>", th)) < row; th += 4) {
      const std::string cell = page.substr(th + 4, page.find("</th>", th) - th - 4);
      std::string text;
      for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell.compare(i, 5, "&#39;") == 0) {
          text += '\'';
          // With the loop's own ++i this passes all five characters: "QSO&#39;s" gives "QSO's".
          i += 4;
        } else {
          text += cell[i];
        }
      }
      // Single words are compared later, so a heading wrapped over several printed lines still
      // matches.
      std::istringstream in(text);
      for (std::string w; in >> w;)
        words.push_back(w);
    }
  }
  return words;
}

}  // namespace

std::string headlessBrowser() {
  // The first name the shell can find wins.
  for (const char* name : {"chromium-headless-shell", "chromium"}) {
    if (std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0)
      return name;
  }
  return "";
}

std::string phoneAndPrintProblems(const std::string& path) {
  const std::string program = headlessBrowser();
  if (program.empty()) return "skip: no headless browser (Debian package chromium-headless-shell)";
  const std::string folder = path.substr(0, path.rfind('/'));
  const auto file = [&](const std::string& name) { return folder + "/" + name; };
  // Chromium refuses to start as root with its sandbox on, hence the last flag.
  const std::string flags =
      " --headless --disable-gpu --no-first-run --disable-background-networking "
      "--disable-component-update --disable-sync --user-data-dir=" +
      file("browser-profile") + (::geteuid() == 0 ? " --no-sandbox" : "");
  const std::string page = readFile(path);
  std::string problems;
  // In a window 390 pixels wide.
  std::string probed = page;
  // The page must hold a "</body>": insert() throws std::out_of_range at npos.
  probed.insert(probed.find("</body>"), kPhoneProbe);
  writeFile(file("phone-probe.html"), probed);
  if (std::system((program + flags + " --window-size=390,900 --dump-dom file://" +
                   file("phone-probe.html") + " >" + file("phone.txt") + " 2>/dev/null")
                      .c_str()) != 0)
    return "the browser did not load the page";
  const std::string phone = readFile(file("phone.txt"));
  // The dump also holds the script's source, but there this phrase is split by the code between
  // its parts, so it does not match the source.
  if (phone.find("phone: ok width 390") == std::string::npos) {
    const std::size_t at = phone.find("phone: ");
    problems += (at == std::string::npos ? std::string("no probe") : phone.substr(at, 200)) + "\n";
  }
  // Printed by the browser.
  if (std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") !=
      0)
    return problems.empty() ? "skip: no pdftotext (Debian package poppler-utils)" : problems;
  const std::string pdf = file("printed.pdf");
  // Each step reads what the one before wrote, and || stops at the first that fails.
  if (std::system((program + flags + " --no-pdf-header-footer --print-to-pdf=" + pdf + " file://" +
                   path + " >/dev/null 2>&1")
                      .c_str()) != 0 ||
      std::system(("pdfinfo " + pdf + " >" + file("pdfinfo.txt") + " 2>/dev/null").c_str()) != 0 ||
      std::system(("pdftotext " + pdf + " " + file("printed.txt")).c_str()) != 0)
    return problems + "not printed\n";
  if (readFile(file("pdfinfo.txt")).find("(A4)") == std::string::npos) problems += "not A4\n";
  const std::string printed = readFile(file("printed.txt"));
  const std::vector<std::string> words = headingWords(page);
  if (words.empty()) problems += "no table\n";
  for (const std::string& w : words) {
    if (printed.find(w) == std::string::npos)
      problems += "the heading word " + w + " not printed\n";
  }
  return problems;
}

}  // namespace qvtest
