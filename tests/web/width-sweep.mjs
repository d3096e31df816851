// The page at every width of a phone, a tablet and a desktop window, in whatever browser
// drives `page` (through evaluate() alone): the page is loaded in a frame of a page of the
// same site, and the frame's width stepped from `from` to `to` CSS pixels, a layout each. The
// frame is the page's view: its width is what 100vw and the media queries see.

// The widths at which the page is wider than its view (it scrolls sideways) though the screen
// would fit in it: a page wider than its view is right only where the screen is at its
// smallest font (7px) and its frame with the page's margins is still wider than the view.
// Each as [width, by how many pixels]. `base` is the site's address.
export async function sidewaysWidths(page, base, { from = 320, to = 1400, height = 1000 } = {}) {
  // A page of the same site that is not the exercise, so without its policy that forbids
  // frames: the service worker's script, the one other file of the site, which the browser
  // shows as text.
  await page.goto(`${base}service-worker.js`);
  return page.evaluate(async ([from, to, height]) => {
    const frame = document.createElement('iframe');
    frame.style.cssText = `border: 0; display: block; width: ${from}px; height: ${height}px`;
    document.body.replaceChildren(frame);
    document.body.style.margin = '0';
    await new Promise((resolve) => {
      frame.addEventListener('load', resolve, { once: true });
      frame.src = '/';
    });
    const inside = frame.contentDocument;
    const view = inside.documentElement;
    const screen = inside.getElementById('screen');
    const box = screen.parentElement;
    const main = box.parentElement;
    const frameDone = () => new Promise((resolve) => frame.contentWindow.requestAnimationFrame(() => resolve()));
    const wide = [];
    for (let width = from; width <= to; ++width) {
      frame.style.width = `${width}px`;
      await frameDone();
      const over = view.scrollWidth - view.clientWidth;
      const style = frame.contentWindow.getComputedStyle(main);
      const needs = box.getBoundingClientRect().width + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
      const smallest = parseFloat(frame.contentWindow.getComputedStyle(screen).fontSize) === 7;
      if (over > 0 && !(smallest && needs > view.clientWidth)) wide.push([width, over]);
    }
    return wide;
  }, [from, to, height]);
}

// The widths as ranges for a message: "561-571 (4-12 px)".
export function asRanges(wide) {
  const ranges = [];
  for (const [width, over] of wide) {
    const last = ranges.at(-1);
    if (last && last.to === width - 1) {
      last.to = width;
      last.least = Math.min(last.least, over);
      last.most = Math.max(last.most, over);
    } else {
      ranges.push({ from: width, to: width, least: over, most: over });
    }
  }
  return ranges.map((r) => `${r.from}${r.to > r.from ? `-${r.to}` : ''} (${r.least}${r.most > r.least ? `-${r.most}` : ''} px)`).join(', ');
}
