// The side panel's tabs as a keyboard user expects them: the selected tab
// is the one stop of the Tab key, the arrow keys, Home and End move between
// tabs, and each tab names the panel it shows (aria-controls).

/// Wires the tabs (buttons with data-tab) of `list`; `select(name)` is the
/// page's selection, which marks aria-selected and shows the panel.
export function wireTabs(list, select) {
  const tabs = () => [...list.querySelectorAll("[role=tab]")];
  for (const tab of tabs()) {
    tab.id ||= `tab-button-${tab.dataset.tab}`;
    tab.setAttribute("aria-controls", `tab-${tab.dataset.tab}`);
    document.getElementById(`tab-${tab.dataset.tab}`)?.setAttribute("aria-labelledby", tab.id);
    tab.addEventListener("click", () => select(tab.dataset.tab));
  }
  list.addEventListener("keydown", (event) => {
    const all = tabs();
    const at = all.indexOf(document.activeElement);
    if (at < 0) return;
    const next = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: all.length - 1 }[event.key];
    if (next === undefined) return;
    event.preventDefault();
    const tab = all[(next + all.length) % all.length];
    select(tab.dataset.tab);
    tab.focus();
  });
}

/// Marks `name` the selected tab: the only one the Tab key stops at.
export function markSelected(list, name) {
  for (const tab of list.querySelectorAll("[role=tab]")) {
    const selected = tab.dataset.tab === name;
    tab.setAttribute("aria-selected", String(selected));
    tab.tabIndex = selected ? 0 : -1;
  }
}
