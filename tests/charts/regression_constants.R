# Expected values of the regression and curve-fit tests, computed with R's
# own least squares and distributions. Run in this folder:
#   Rscript regression_constants.R
# It writes regression_constants.csv (name,value), which the tests read.
out <- list()
put <- function(name, value) out[[name]] <<- value

# Multiple regression y on X = [x, 1].
x <- 1:5
y <- c(2.1, 3.9, 6.2, 7.8, 10.1)
fit <- lm(y ~ x)
s <- summary(fit)
a <- anova(fit)
put("reg.b.x", unname(coef(fit)["x"]))
put("reg.b.const", unname(coef(fit)["(Intercept)"]))
put("reg.r2", s$r.squared)
put("reg.r2adj", s$adj.r.squared)
put("reg.f", unname(s$fstatistic["value"]))
put("reg.p", a[["Pr(>F)"]][1])
put("reg.t.x", s$coefficients["x", "t value"])
put("reg.t.const", s$coefficients["(Intercept)", "t value"])
put("reg.p.x", s$coefficients["x", "Pr(>|t|)"])
put("reg.sse", sum(residuals(fit)^2))
put("reg.crit.t.two", qt(1 - 0.05 / 2, df = 3))
put("reg.crit.t.one", qt(1 - 0.05, df = 3))
put("reg.crit.chi", qchisq(1 - 0.05, df = 4))
put("reg.crit.f", qf(0.95, 1, 3))
pr <- predict(fit, newdata = data.frame(x = 1), interval = "prediction", level = 0.95)
put("reg.single.half.x1", unname(pr[1, "upr"] - pr[1, "fit"]))
cf <- predict(fit, newdata = data.frame(x = 1), interval = "confidence", level = 0.95)
put("reg.mean.half.x1", unname(cf[1, "upr"] - cf[1, "fit"]))

# Curve fits: bands of a straight line at x = 0 and x = 2.
fx <- 0:4
fy <- c(1, 2.9, 5.2, 6.8, 9.1)
line <- lm(fy ~ fx)
put("fit.c0", unname(coef(line)[1]))
put("fit.c1", unname(coef(line)[2]))
put("fit.r2", summary(line)$r.squared)
put("fit.f", unname(summary(line)$fstatistic["value"]))
put("fit.r", cor(fx, fy))
for (at in c(0, 2)) {
  ci <- predict(line, newdata = data.frame(fx = at), interval = "confidence", level = 0.95)
  pi <- predict(line, newdata = data.frame(fx = at), interval = "prediction", level = 0.95)
  put(sprintf("fit.conf.half.x%d", at), unname(ci[1, "upr"] - ci[1, "fit"]))
  put(sprintf("fit.pred.half.x%d", at), unname(pi[1, "upr"] - pi[1, "fit"]))
}
put("fit.talmark.half", qnorm(1 - 0.05 / 2) * sd(fy) / sqrt(length(fy)))
# A parabola and a cubic through the same points.
put("fit.parabola.c2", unname(coef(lm(fy ~ fx + I(fx^2)))[3]))
put("fit.parabola.r2", summary(lm(fy ~ fx + I(fx^2)))$r.squared)

lines <- sprintf("%s,%.17g", names(out), unlist(out))
writeLines(c("name,value", lines), "regression_constants.csv")
