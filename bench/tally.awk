# Files and bytes per user of a transfer log, as a sysop would count them with awk:
#   mawk -v start=19900101 -v end=19941231 -f tally.awk UPLOAD.WHO
# Plain records only: "FILE",size,"USER","MM-DD-YYYY","x" with no comma inside a field.
BEGIN { FS = "," }
{
  gsub(/"/, "")
  sub(/\r$/, "")
  date = $4
  key = substr(date, 7, 4) substr(date, 1, 2) substr(date, 4, 2)
  if (key < start || key > end) next
  files[$3]++
  bytes[$3] += $2
}
END {
  sort = "sort -t, -k2,2nr -k3,3nr"
  for (user in files) printf "\"%s\",%d,%.0f\n", user, files[user], bytes[user] | sort
  close(sort)
}
