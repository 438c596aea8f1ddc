#include "kzat/driver/serve.h"

#include <httplib.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "kzat/base/config.h"
#include "kzat/driver/page.h"

namespace {

constexpr int default_port = 8642;
constexpr int ports_tried = 50; // an occupied port: the next free one of these

struct Message {
  int line;         // the script line, 0 none
  std::string text; // what was said
};

// What the page shows, replaced after each run.
struct Preview {
  std::mutex lock;
  std::condition_variable changed;
  long version = 0;                // raised by each run
  bool stopping = false;           // the server is ending: the event streams close
  std::string svg;                 // the last good picture
  bool kept = false;               // the last run failed and the picture is an older one
  std::vector<Message> messages;   // the last run's messages
  std::vector<std::string> lines;  // the script's lines when it ran
};
Preview pv;

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string json_string(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c == '\n') out += "\\n";
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

// The run's standard error in the compilers' form, "FILE:LINE: text"; other
// lines (a reason, a report of the fatal path) stand without a line.
std::vector<Message> read_messages(const std::string &errors, const std::string &script) {
  std::vector<Message> out;
  std::istringstream in(errors);
  std::string l;
  std::string prefix = script + ":";
  while (std::getline(in, l)) {
    Message m{0, l};
    if (l.compare(0, prefix.size(), prefix) == 0) {
      size_t colon = l.find(':', prefix.size());
      if (colon != std::string::npos) {
        m.line = std::atoi(l.c_str() + prefix.size());
        m.text = l.substr(colon + 1);
        if (!m.text.empty() && m.text[0] == ' ') m.text.erase(0, 1);
      }
    }
    out.push_back(m);
  }
  return out;
}

// Each element the picture's top group paints gets the script line that drew
// it, from the list the SVG device wrote beside the picture in paint order;
// a clipping group is looked into, its elements marked rather than the group.
// Where the counts differ (a painting cairo splits or joins) nothing is
// marked: no mark is better than a wrong one.
std::string with_marks(const std::string &svg, const std::string &lines_file) {
  std::vector<int> marks;
  {
    std::ifstream in(lines_file);
    for (int l; in >> l;) marks.push_back(l);
  }
  size_t defs = svg.find("</defs>");
  size_t top = svg.find("<g id=\"surface", defs == std::string::npos ? 0 : defs);
  if (top == std::string::npos || marks.empty()) return svg;
  size_t at = svg.find('>', top);
  if (at == std::string::npos) return svg;
  std::vector<size_t> starts; // where each element's name ends, for the attribute
  std::vector<bool> open;     // the elements open inside the top group: whether each is a clipping group
  int hidden = 0;             // how many of them are not clipping groups
  for (at = svg.find('<', at); at != std::string::npos; at = svg.find('<', at + 1)) {
    size_t end = svg.find('>', at);
    if (end == std::string::npos) return svg;
    bool closing = svg[at + 1] == '/', empty = svg[end - 1] == '/';
    if (closing) {
      if (open.empty()) break;
      if (!open.back()) hidden--;
      open.pop_back();
      continue;
    }
    size_t name_end = svg.find_first_of(" />", at + 1);
    bool clip = svg.compare(at + 1, 2, "g ") == 0 && svg.substr(at, end - at).find(" clip-path=") != std::string::npos;
    if (hidden == 0 && !clip) starts.push_back(name_end);
    if (!empty) {
      open.push_back(clip);
      if (!clip) hidden++;
    }
  }
  if (starts.size() != marks.size()) return svg;
  std::string out;
  size_t from = 0;
  for (size_t i = 0; i < starts.size(); i++) {
    out.append(svg, from, starts[i] - from);
    out += " data-line=\"" + std::to_string(marks[i]) + "\"";
    from = starts[i];
  }
  return out + svg.substr(from);
}

std::vector<std::string> read_lines(const std::string &path) {
  std::vector<std::string> out;
  std::istringstream in(slurp(path));
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

std::string state_json(const std::string &script) {
  std::lock_guard<std::mutex> g(pv.lock);
  std::string j = "{\"version\":" + std::to_string(pv.version) + ",\"script\":" + json_string(script) +
                  ",\"kept\":" + (pv.kept ? "true" : "false") + ",\"messages\":[";
  for (size_t i = 0; i < pv.messages.size(); i++)
    j += (i ? "," : "") + std::string("{\"line\":") + std::to_string(pv.messages[i].line) +
         ",\"text\":" + json_string(pv.messages[i].text) + "}";
  j += "],\"lines\":[";
  for (size_t i = 0; i < pv.lines.size(); i++) j += (i ? "," : "") + json_string(pv.lines[i]);
  return j + "]}";
}

// A browser sends the name it reached the server by: any other name is a
// page elsewhere that had a name resolve to this address.
bool own_host(const std::string &host, const std::string &bind, int port) {
  std::string p = ":" + std::to_string(port);
  for (const std::string &name : {std::string("127.0.0.1"), std::string("localhost"), std::string("[::1]"), bind})
    if (!name.empty() && host == name + p) return true;
  return false;
}

void setup_routes(httplib::Server &srv, const WatchSetup &w, const std::string &bind, const int &port) {
  srv.set_pre_routing_handler([&bind, &port](const httplib::Request &req, httplib::Response &res) {
    if (own_host(req.get_header_value("Host"), bind, port)) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("forbidden\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  srv.Get("/", [](const httplib::Request &, httplib::Response &res) {
    res.set_content(preview_page, "text/html; charset=utf-8");
  });
  srv.Get("/picture.svg", [](const httplib::Request &, httplib::Response &res) {
    std::lock_guard<std::mutex> g(pv.lock);
    res.set_header("Cache-Control", "no-store");
    res.set_content(pv.svg, "image/svg+xml");
  });
  std::string script = std::filesystem::path(w.script).filename().string();
  srv.Get("/state.json", [script](const httplib::Request &, httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(state_json(script), "application/json");
  });
  srv.Get("/events", [](const httplib::Request &, httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    auto seen = std::make_shared<long>(-1);
    res.set_chunked_content_provider("text/event-stream", [seen](size_t, httplib::DataSink &sink) {
      std::unique_lock<std::mutex> g(pv.lock);
      pv.changed.wait_for(g, std::chrono::seconds(1), [&] { return pv.stopping || pv.version != *seen; });
      if (pv.stopping) return false;
      std::string event = ": still here\n\n"; // a write finds a page that went away
      if (pv.version != *seen) {
        *seen = pv.version;
        event = "data: " + std::to_string(pv.version) + "\n\n";
      }
      g.unlock();
      return sink.write(event.data(), event.size());
    });
  });
  srv.set_error_handler([](const httplib::Request &, httplib::Response &res) {
    if (res.body.empty()) res.set_content(res.status == 404 ? "not found\n" : "error\n", "text/plain");
  });
}

} // namespace

int serve_main(WatchSetup &w, int port, const std::string &bind_addr) {
  const std::string bind = bind_addr.empty() ? "127.0.0.1" : bind_addr;
  if (bind != "127.0.0.1" && bind != "localhost" && bind != "::1")
    std::fprintf(stderr, "kzat: warning: the preview is served on %s, where other machines may reach it\n",
                 bind.c_str());
  std::string dir = (std::filesystem::temp_directory_path() / "kzatserve.XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    std::perror("kzat: mkdtemp");
    return 2;
  }
  w.picture = dir + "/preview.svg";
  w.shown = "the preview";
  set_out_file_name(w.picture); // the runs draw an SVG picture, whatever the command line asked
  set_line_marks(true);          // listing the line of each element they paint
  w.capture = true;

  httplib::Server srv;
  int bound = 0;
  setup_routes(srv, w, bind, bound);
  int first = port ? port : default_port;
  for (int p = first; p < first + ports_tried && p <= 65535 && !bound; p++)
    if (srv.bind_to_port(bind, p)) bound = p;
  if (!bound) {
    std::fprintf(stderr, "kzat: cannot listen on %s, ports %d to %d\n", bind.c_str(), first, first + ports_tried - 1);
    std::filesystem::remove_all(dir);
    return 2;
  }
  std::string host = bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
  std::printf("serving the preview of %s on http://%s:%d/\n", w.script.c_str(), host.c_str(), bound);
  std::fflush(stdout);

  // The interrupt key reaches the watch loop, not the server's threads.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::thread server([&srv] { srv.listen_after_bind(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  w.after_run = [&w](const WatchRun &r) {
    std::fputs(r.errors.c_str(), stderr);
    std::lock_guard<std::mutex> g(pv.lock);
    if (r.updated) pv.svg = with_marks(slurp(w.picture), w.picture + ".lines");
    std::remove((w.picture + ".lines").c_str()); // never a stale list for the next picture
    pv.kept = !r.updated;
    pv.messages = read_messages(r.errors, w.script);
    pv.lines = read_lines(w.script);
    pv.version++;
    pv.changed.notify_all();
  };
  w.at_end = [&srv] {
    {
      std::lock_guard<std::mutex> g(pv.lock);
      pv.stopping = true;
      pv.changed.notify_all();
    }
    srv.stop();
  };
  int status = watch_main(w);
  server.join();
  std::filesystem::remove_all(dir);
  return status;
}
