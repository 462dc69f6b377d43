// Sizes as the page states them: in the largest unit of 1,024 that the
// size reaches, to a tenth, with the exact count beside it.
'use strict';

const SIZE_UNITS = ['bytes', 'KiB', 'MiB', 'GiB'];

function sizeText(bytes) {
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const exact = bytes.toLocaleString('en') + (bytes === 1 ? ' byte' : ' bytes');
  return unit === 0 ? exact : `${value.toFixed(1)} ${SIZE_UNITS[unit]} (${exact})`;
}

// A limit, stated exactly: in the largest unit it is a whole number of,
// never rounded up to a round figure it does not reach.
function exactSize(bytes) {
  let value = bytes;
  let unit = 0;
  while (value % 1024 === 0 && value > 0 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const exact = bytes.toLocaleString('en') + (bytes === 1 ? ' byte' : ' bytes');
  return unit === 0 ? exact : `${value.toLocaleString('en')} ${SIZE_UNITS[unit]} (${exact})`;
}
