// What a screen reader says: one region, always on the page (a region
// shown with its text already in it is often not read), holding the last
// thing said. Each thing is said in turn, none put over another before it
// was there a moment, emptied first so that the same words are said again.
'use strict';

const toSay = [];

function announce(text) {
  toSay.push(text);
  if (toSay.length === 1) sayNext();
}

function sayNext() {
  $('announce').textContent = '';
  setTimeout(() => {
    $('announce').textContent = toSay[0];
    setTimeout(() => {
      toSay.shift();
      if (toSay.length > 0) sayNext();
    }, 100);
  }, 50);
}
