# shellcheck shell=bash disable=SC2034 # the variables set here are read by the scripts that source it
# The dialogs were designed for a Chinese (Simplified) system: under that locale, with a CJK
# font, Wine shows their button texts ("确定" OK, "取消" Cancel) as designed instead of "??".
# Sourced by the scripts that run testhost (tools/demo.sh, tools/built-program.sh); sets
#   dialog_locale_env   the settings for env (none when the locale or the font is missing)
#   dialog_locale_note  one line saying which it is
dialog_locale_env=()
if bash "$(dirname "${BASH_SOURCE[0]}")/winenv.sh" has-demo-locale; then
    dialog_locale_env=(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)
    dialog_locale_note="showing the dialogs under the zh_CN locale"
else
    dialog_locale_note="the button texts will show as ?? (for the intended Chinese texts: tools/winenv.sh install demo)"
fi
