// The calculator page's behaviour: the fields of the chosen calculation only, labels that
// follow the chosen pair and units, a new table when a unit or chart axis changes, and a
// point's values beside the pointer on the charts. The page works without it (the server
// renders everything); this only saves clicks.
(function () {
  "use strict";
  var form = document.getElementById("query");
  if (!form) return;
  var mode = document.getElementById("f-mode");
  function showMode() {
    document.getElementById("state-fields").hidden = mode.value !== "state";
    document.getElementById("series-fields").hidden = mode.value !== "series";
  }
  mode.addEventListener("change", showMode);
  showMode();
  // The labels of the given values follow the chosen pair; the units follow the page's.
  var pair = document.getElementById("f-pair");
  function unitOf(letter) {
    var pick = function (id) {
      var s = document.getElementById(id);
      return s.options[s.selectedIndex].text;
    };
    if (letter === "T") return "T [" + pick("f-ut") + "]";
    if (letter === "P") return "P [" + pick("f-up") + "]";
    if (letter === "v") {
      var d = pick("f-ud");
      return (d === "m3/kg" ? "v" : "rho") + " [" + d + "]";
    }
    if (letter === "x") return "x [-]";
    var e = pick("f-ue");
    return letter + " [" + (letter === "s" ? e.replace("/kg", "/(kg K)") : e) + "]";
  }
  pair.addEventListener("change", function () {
    document.getElementById("l-a").textContent = unitOf(pair.value[0]);
    document.getElementById("l-b").textContent = unitOf(pair.value[1]);
  });
  // A change of unit keeps the same state: the values entered are converted to the new unit
  // before the page is asked again (a temperature step has no offset).
  var toBase = {
    ut: { C: [1, 0], K: [1, -273.15] },
    up: { Pa: [1, 0], kPa: [1e3, 0], MPa: [1e6, 0], bar: [1e5, 0] },
    ue: { "kJ/kg": [1e3, 0], "J/kg": [1, 0] }
  };
  var quantityOf = { T: "ut", P: "up", h: "ue", u: "ue", s: "ue", v: "ud" };
  var kindQuantities = { isobar: ["up", "ut"], isotherm: ["ut", "up"], isochore: ["ud", "ut"],
                         sat_t: [null, "ut"], sat_p: [null, "up"] };
  function fieldsOf(unit) {
    var out = [];
    if (mode.value === "state") {
      if (quantityOf[pair.value[0]] === unit) out.push(["f-a", false]);
      if (quantityOf[pair.value[1]] === unit) out.push(["f-b", false]);
    } else {
      var k = kindQuantities[document.getElementById("f-kind").value] || [];
      if (k[0] === unit) out.push(["f-fixed", false]);
      if (k[1] === unit) out.push(["f-start", false], ["f-stop", false], ["f-step", true]);
    }
    return out;
  }
  function convert(unit, from, to, text, isStep) {
    var x = parseFloat(text);
    if (!isFinite(x) || String(Number(text.trim())) === "NaN") return text;
    var y;
    if (unit === "ud") y = from === to ? x : 1 / x;
    else {
      var a = toBase[unit][from], b = toBase[unit][to];
      var off = isStep ? 0 : 1;
      y = ((x + off * a[1]) * a[0]) / b[0] - off * b[1];
    }
    return String(Number(y.toPrecision(12)));
  }
  ["ut", "up", "ud", "ue"].forEach(function (unit) {
    var sel = document.getElementById("f-" + unit);
    var previous = sel.value;
    sel.addEventListener("change", function () {
      fieldsOf(unit).forEach(function (f) {
        var input = document.getElementById(f[0]);
        if (input) input.value = convert(unit, previous, sel.value, input.value, f[1]);
      });
      previous = sel.value;
      form.submit();
    });
  });
  // A new chart axis: a new page.
  ["f-x", "f-y"].forEach(function (id) {
    var el = document.getElementById(id);
    if (el) el.addEventListener("change", function () { form.submit(); });
  });
  // A new series kind: the labels say what the fixed value and the range now are.
  var letterOf = { ut: "T", up: "P", ud: "v" };
  document.getElementById("f-kind").addEventListener("change", function () {
    var k = kindQuantities[this.value];
    var fixed = document.getElementById("l-fixed");
    if (fixed) fixed.textContent = k[0] ? "at " + unitOf(letterOf[k[0]]) : "(not used)";
    document.getElementById("l-start").textContent = "from " + unitOf(letterOf[k[1]]);
  });
  var tip = document.getElementById("tip");
  document.addEventListener("mouseover", function (ev) {
    var t = ev.target;
    if (t && t.classList && t.classList.contains("pt")) {
      tip.textContent = t.getAttribute("data-tip");
      tip.hidden = false;
      tip.style.left = (ev.pageX + 12) + "px";
      tip.style.top = (ev.pageY + 12) + "px";
    }
  });
  document.addEventListener("mouseout", function (ev) {
    if (ev.target && ev.target.classList && ev.target.classList.contains("pt")) tip.hidden = true;
  });
})();
