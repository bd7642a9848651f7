/*
 * Builds two page scripts by joining fixed JavaScript fragments in a set order: the bridge
 * connection and helpers, a handler block that opens inside a connectBridge callback, any extra
 * handlers, the closing of that callback, and then the page functions the elements call. news()
 * and partner() differ only in the like handler and in their own page functions. Each script is
 * built once, on the first call, into a function-local static, and is returned by reference, so a
 * caller may keep the reference for the life of the program.
 */
#include "detail/ArticlePageScript.h"

namespace ArticlePageScript {

namespace {

// This fragment is shared by both scripts. qiyuBridge stays null until the registration callback
// sets it, so callApp drops any tap made before the bridge connects. The keydown listener turns a
// trusted Enter or Space on an element with an onclick handler into a call of that handler, and
// callApp accepts that key event as a tap.
const char *const kConnect = R"JS(
var qiyuBridge = null;
function connectBridge(use) {
  if (window.QiyuBridge) { use(window.QiyuBridge); return; }
  document.addEventListener('QiyuBridgeReady', function () { use(window.QiyuBridge); }, false);
}
// The keyboard: what a tap opens is a stop of Tab too, and Enter or Space on it is the reader's tap.
// Its own place in the order stays; the engine reads 0 for a link without an address, which it
// still passes over, so the place is given whenever the page gave none.
function isKeyTap(e) { return e.type === 'keydown' && (e.key === 'Enter' || e.key === ' ') && !e.repeat; }
document.addEventListener('DOMContentLoaded', function () {
  var tappable = document.querySelectorAll('[onclick]');
  for (var i = 0; i < tappable.length; i++)
    if (!tappable[i].hasAttribute('tabindex')) tappable[i].tabIndex = 0;
}, false);
document.addEventListener('keydown', function (e) {
  var t = e.target;
  if (!e.isTrusted || !isKeyTap(e) || !t || !t.getAttribute || t.getAttribute('onclick') === null
      || typeof t.onclick !== 'function') return;
  e.preventDefault();
  t.onclick(e);
}, false);
function callApp(name, data) {
  // Only the reader's tap (or Enter on what has the focus) reaches the app: a handler that got
  // into the page some other way (an error or load event, a script's click) does not.
  var e = window.event;
  if (!e || !e.isTrusted || (e.type !== 'click' && !isKeyTap(e))) return;
  if (qiyuBridge) qiyuBridge.callHandler(name, data, function (reply) {});
}
function answerApp(respond) {
  if (respond) respond({ 'Javascript Says': 'Right back atcha!' });
}
function setText(id, text) {
  var e = document.getElementById(id);
  if (e) e.innerHTML = text;
}
)JS";

// Opens a connectBridge callback and a function body that kRegisterEnd closes, so any further
// handler fragment must be joined between the two. The dingyue handlers rewrite the element whose
// id is dy.
const char *const kRegisterStart = R"JS(
connectBridge(function (bridge) {
  qiyuBridge = bridge;
  bridge.init(function (message, respond) {
    if (respond) respond({ 'Javascript Responds': 'Wee!' });
  });
  bridge.registerHandler('dingyueSucess', function (data, respond) {
    setText('dy', '已订阅');
    answerApp(respond);
  });
  bridge.registerHandler('dingyueCancel', function (data, respond) {
    setText('dy', '+订阅');
    answerApp(respond);
  });
)JS";

// The count goes in as the text content of a new link, not as markup, and a null from the app
// shows as an empty count.
const char *const kRegisterZan = R"JS(
  bridge.registerHandler('zanSucess', function (data, respond) {
    var sub = document.getElementById('sub');
    if (sub) sub.style.backgroundImage = 'url(praise.png)';
    var word = document.getElementById('sub_word');
    if (word) {
      var count = document.createElement('a');
      count.textContent = data == null ? '' : String(data);
      word.innerHTML = '';
      word.appendChild(count);
    }
    answerApp(respond);
  });
)JS";

// Closes the callback and function body that kRegisterStart opened.
const char *const kRegisterEnd = R"JS(
});
)JS";

const char *const kCommonFunctions = R"JS(
function onclickimage(index) { callApp('testObjcCallback', index); }
function onclickxiangguan(id) { callApp('NewsCallback', id); }
function onClickShare(id) { callApp('ShareCallback', id); }
function onClickDingyue() { callApp('DingyueCallback', ''); }
function onClickToClass() { callApp('ToClassCallback', ''); }
)JS";

const char *const kNewsFunctions = R"JS(function onclickxiangguanYuedu(id) { callApp('NewsAdCallback', id); }
function onClickToCommit() { callApp('ToCommitCallback', ''); }
)JS";

const char *const kPartnerFunctions = R"JS(function onClickZan() { callApp('ZanCallback', ''); }
)JS";

}

const QString &news()
{
    // The fragment order here is the order the page runs them: the helpers first, then the bridge
    // registration, then the page functions that call callApp.
    static const QString script = QString::fromUtf8(kConnect) + QString::fromUtf8(kRegisterStart)
                                  + QString::fromUtf8(kRegisterEnd) + QString::fromUtf8(kCommonFunctions)
                                  + QString::fromUtf8(kNewsFunctions);
    return script;
}

const QString &partner()
{
    static const QString script = QString::fromUtf8(kConnect) + QString::fromUtf8(kRegisterStart)
                                  + QString::fromUtf8(kRegisterZan) + QString::fromUtf8(kRegisterEnd)
                                  + QString::fromUtf8(kCommonFunctions) + QString::fromUtf8(kPartnerFunctions);
    return script;
}

}
