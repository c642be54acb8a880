// A question the page asks before it does something that cannot be taken
// back at a glance, such as replacing text that was never saved.

/// Shows `question` with two answers; resolves to true for `yes`. Escape
/// or closing the dialog answers no.
export function ask(question, yes, no) {
  const dialog = document.createElement("dialog");
  dialog.className = "ask";
  dialog.setAttribute("aria-label", question);
  const text = document.createElement("p");
  text.textContent = question;
  const answers = document.createElement("div");
  answers.className = "answers";
  const keepButton = document.createElement("button");
  keepButton.textContent = no;
  keepButton.value = "no";
  const replaceButton = document.createElement("button");
  replaceButton.textContent = yes;
  replaceButton.value = "yes";
  replaceButton.className = "primary";
  const form = document.createElement("form");
  form.method = "dialog";
  answers.append(keepButton, replaceButton);
  form.append(text, answers);
  dialog.append(form);
  document.body.append(dialog);
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => {
      resolve(dialog.returnValue === "yes");
      dialog.remove();
    });
    dialog.showModal();
    keepButton.focus();
  });
}
