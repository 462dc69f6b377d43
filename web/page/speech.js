// What a screen reader says: one region, always on the page (a region
// shown with its text already in it is often not read), holding the last
// thing said.
'use strict';

let announceTimer = null;

function announce(text) {
  $('announce').textContent = '';
  clearTimeout(announceTimer);
  announceTimer = setTimeout(() => {
    $('announce').textContent = text;
  }, 50);
}
