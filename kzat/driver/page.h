// The preview page serve mode hands out: one file, its style and script
// inside, nothing fetched from elsewhere. It puts the picture inline, so that
// the marks of the lines that drew each element (data-line) are in its DOM.
#pragma once

// Holds the whole preview page as one string constant, which the server returns for the root
// address. An event from /events makes refresh() fetch the picture and the state together, then
// replace the drawing, the status line and the message list. The state also stays in a page
// variable, where the hover tip looks up the script line and a click finds the script name to
// copy. Zoom and pan are kept apart from it and act through place() on the picture's container, so
// a new run changes the drawing but not the view.
inline constexpr const char *preview_page = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>kzat preview</title>
<style>
body{margin:0;font:14px sans-serif;display:flex;flex-direction:column;height:100vh}
#view{flex:1;overflow:hidden;background:#eee;position:relative;cursor:grab;min-height:200px}
#view.drag{cursor:grabbing}
#pic{transform-origin:0 0;position:absolute;left:0;top:0}
#pic svg{background:#fff;box-shadow:0 0 4px #888}
#status{padding:2px 8px;background:#ddd}
#status.kept{background:#fc9}
#msgs{max-height:30vh;overflow:auto;margin:0;padding:4px 8px;font:13px monospace}
#msgs .drew{background:#ff8}
#tip{position:fixed;display:none;background:#333;color:#fff;padding:2px 6px;font:12px monospace;
pointer-events:none;white-space:pre;max-width:60em;overflow:hidden}
[data-line].hover{outline:1px solid #f00}
</style></head><body>
<div id="view"><div id="pic"></div></div>
<div id="status">waiting for the first run</div>
<pre id="msgs"></pre>
<div id="tip"></div>
<script>
"use strict";
const view = document.getElementById("view"), pic = document.getElementById("pic");
const msgs = document.getElementById("msgs"), statusLine = document.getElementById("status");
const tip = document.getElementById("tip");
let state = {lines: [], script: "", messages: []};
let zoom = 1, panX = 10, panY = 10;
function place() { pic.style.transform = `translate(${panX}px,${panY}px) scale(${zoom})`; }
place();
async function refresh() {
  const [svg, st] = await Promise.all([fetch("/picture.svg").then(r => r.text()),
                                       fetch("/state.json").then(r => r.json())]);
  state = st;
  if (svg) pic.innerHTML = svg; // the zoom and pan are the page's own and stay
  pic.dataset.version = st.version;
  statusLine.className = st.kept ? "kept" : "";
  statusLine.textContent = st.kept ? "the last run failed: this is the last good picture"
                                   : "run " + st.version + " of " + st.script;
  msgs.textContent = "";
  for (const m of st.messages) {
    const div = document.createElement("div");
    div.textContent = (m.line ? m.line + ": " : "") + m.text;
    if (m.line && pic.querySelector(`[data-line="${m.line}"]`)) div.className = "drew";
    msgs.appendChild(div);
  }
}
new EventSource("/events").onmessage = refresh;
view.addEventListener("wheel", e => {
  e.preventDefault();
  const r = view.getBoundingClientRect(), x = e.clientX - r.left, y = e.clientY - r.top;
  const f = Math.exp(-e.deltaY * 0.002);
  panX = x - (x - panX) * f; panY = y - (y - panY) * f; zoom *= f; place();
}, {passive: false});
let drag = null, moved = false;
view.addEventListener("mousedown", e => { drag = {x: e.clientX - panX, y: e.clientY - panY}; moved = false; view.classList.add("drag"); });
window.addEventListener("mousemove", e => {
  if (drag) { panX = e.clientX - drag.x; panY = e.clientY - drag.y; moved = true; place(); return; }
  const el = e.target.closest && e.target.closest("[data-line]");
  for (const h of pic.querySelectorAll(".hover")) if (h !== el) h.classList.remove("hover");
  if (!el || !pic.contains(el)) { tip.style.display = "none"; return; }
  el.classList.add("hover");
  const n = +el.dataset.line;
  tip.textContent = n + ": " + (state.lines[n - 1] || "");
  tip.style.left = (e.clientX + 12) + "px"; tip.style.top = (e.clientY + 12) + "px";
  tip.style.display = "block";
});
window.addEventListener("mouseup", () => { drag = null; view.classList.remove("drag"); });
// The clipboard of a secure page, else (or when it is refused) a selected
// text and the copy command; whether either took the text.
async function copy(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (e) {
    const t = document.createElement("textarea");
    t.value = text; document.body.appendChild(t); t.select();
    const done = document.execCommand("copy");
    t.remove();
    return done;
  }
}
pic.addEventListener("click", async e => {
  const el = e.target.closest("[data-line]");
  if (moved || !el) return;
  const where = state.script + ":" + el.dataset.line;
  statusLine.textContent = (await copy(where) ? "copied " : "could not copy ") + where;
});
</script></body></html>
)PAGE";
